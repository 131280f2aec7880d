// The eight looks of the player: their themes, shader loops and colours, the guess from
// names, and the scene a renderer draws for a mood and a phrase.
import { themeOf, type Pack } from './pack';

export type MoodId = 'analog' | 'midnight' | 'coastal' | 'nocturne' | 'aurora' | 'velvet' | 'studio' | 'ember';

export interface Mood {
  id: MoodId;
  theme: string;
  words: string[];
  loops: string[];
  speed: number;
  intensity: number;
  palette: [string, string, string, string];
}

export const MOODS: Mood[] = [
  { id: 'analog', theme: 'lounge', words: ['jazz', 'blues', 'folk', 'acoustic', 'country', '재즈', '블루스', '포크'], loops: ['liquid-blobs', 'drift-dust'], speed: 0.45, intensity: 0.55, palette: ['#110c07', '#59391e', '#b1814a', '#efcf9e'] },
  { id: 'midnight', theme: 'synthwave', words: ['electronic', 'house', 'trance', 'dance', 'disco', 'synth', 'edm', '일렉'], loops: ['noise-flow', 'retro-grid', 'drift-dust'], speed: 0.8, intensity: 0.75, palette: ['#050b1a', '#1b3157', '#5674a5', '#c4d9f8'] },
  { id: 'coastal', theme: 'deepsea', words: ['ambient', 'new age', 'meditation', 'reggae', 'world', 'latin', '뉴에이지', '명상'], loops: ['noise-flow', 'drift-dust'], speed: 0.35, intensity: 0.5, palette: ['#061915', '#1c5148', '#548c79', '#c4e3ce'] },
  { id: 'nocturne', theme: 'warehouse', words: ['techno', 'metal', 'hardcore', 'industrial', 'darkwave', '메탈'], loops: ['noise-flow', 'kaleido-shards', 'retro-grid'], speed: 0.7, intensity: 0.75, palette: ['#110911', '#39203b', '#74516e', '#d7a4c9'] },
  { id: 'aurora', theme: 'aurora', words: ['pop', 'k-pop', 'kpop', 'j-pop', 'jpop', '가요'], loops: ['liquid-blobs', 'kaleido-shards', 'drift-dust'], speed: 0.65, intensity: 0.65, palette: ['#120c20', '#513565', '#9b78b5', '#e8c9f7'] },
  { id: 'velvet', theme: 'nebula', words: ['hip-hop', 'hip hop', 'hiphop', 'rap', 'r&b', 'rnb', 'soul', 'funk', '힙합', '소울'], loops: ['liquid-blobs', 'rising-embers'], speed: 0.5, intensity: 0.6, palette: ['#170b14', '#59283f', '#a26383', '#f0bfd7'] },
  { id: 'studio', theme: 'minimal', words: ['classical', 'symphony', 'sonata', 'chamber', 'soundtrack', 'score', 'ost', '클래식', '교향곡'], loops: ['retro-grid', 'drift-dust'], speed: 0.25, intensity: 0.35, palette: ['#0c110c', '#313c2c', '#6f815e', '#cfdcb9'] },
  { id: 'ember', theme: 'desert', words: ['rock', 'punk', 'alternative', 'grunge', '밴드'], loops: ['noise-flow', 'rising-embers', 'kaleido-shards'], speed: 0.6, intensity: 0.7, palette: ['#160b05', '#69381d', '#b7753c', '#f2c998'] },
];

export const DEFAULT_MOOD: MoodId = 'midnight';
const GUESS_ORDER: MoodId[] = ['nocturne', 'velvet', 'coastal', 'studio', 'analog', 'aurora', 'ember', 'midnight'];
const TOKEN = /[a-z0-9&-]+/g;
const TOKEN_WORD = /^[a-z0-9&-]+$/;

export function isMoodId(id: unknown): id is MoodId {
  return typeof id === 'string' && MOODS.some((m) => m.id === id);
}

export function moodOf(id: unknown): Mood {
  return MOODS.find((m) => m.id === id) ?? MOODS.find((m) => m.id === DEFAULT_MOOD)!;
}

export function guessMood(text: string): MoodId {
  const lower = text.toLowerCase();
  const tokens = new Set(lower.match(TOKEN) ?? []);
  for (const id of GUESS_ORDER) {
    const words = moodOf(id).words;
    if (words.some((w) => (TOKEN_WORD.test(w) ? tokens.has(w) : lower.includes(w)))) return id;
  }
  return DEFAULT_MOOD;
}

export interface SceneLayer {
  id: 'L0' | 'L1' | 'L2';
  src: string;
  opacity: number;
  blend: string;
  params: number[];
  fx: unknown[];
  links: unknown[];
}

export interface Scene {
  v: 1;
  theme: string;
  seed: number;
  mode: 'AUTO';
  accent: string | null;
  layers: SceneLayer[];
  master: { fx: unknown[]; scopes: unknown[]; fxUntil: number; brightness: number; speed: number; intensity: number };
  fadeBeats: number;
  palette: string[];
}

export const REDUCED_INTENSITY = 0.35;
export const REDUCED_SPEED = 0.4;

export function sceneFor(pack: Pack, moodId: MoodId, phrase: number, reduced: boolean): Scene {
  const mood = moodOf(moodId);
  const layers: SceneLayer[] = [];
  mood.loops.forEach((loop, d) => {
    const prim = pack.primitives.find((p) => p.id === loop);
    if (!prim) return;
    const id = prim.kind === 'field' ? 'L0' : prim.kind === 'particle' ? 'L2' : 'L1';
    if (layers.some((l) => l.id === id)) return;
    layers.push({
      id,
      src: prim.id,
      opacity: d === 0 ? 0.85 : 0.28 + ((phrase + d) % 3) * 0.1,
      blend: prim.m.blend.default,
      params: prim.m.params.map((p) => p.default),
      fx: [],
      links: [],
    });
  });
  return {
    v: 1,
    theme: themeOf(pack, mood.theme).slug,
    seed: 53 + phrase,
    mode: 'AUTO',
    accent: null,
    layers,
    master: {
      fx: [],
      scopes: [],
      fxUntil: 0,
      brightness: 0.85,
      speed: mood.speed * (reduced ? REDUCED_SPEED : 1),
      intensity: mood.intensity * (reduced ? REDUCED_INTENSITY : 1),
    },
    fadeBeats: 4,
    palette: [...mood.palette],
  };
}
