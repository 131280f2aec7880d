// The player's stored choices, local-storage key "zelto.music", written whole on each change.
import { isMoodId, type MoodId } from './moods';
import type { Repeat } from './playorder';

export const SETTINGS_KEY = 'zelto.music';
export const DEFAULT_VOLUME = 0.8;
export const REPEAT_CYCLE: Repeat[] = ['off', 'all', 'one'];

export interface MusicSettings {
  shuffle: boolean;
  repeat: Repeat;
  volume: number;
  mood: MoodId | null;
}

export function readSettings(raw: string | null): MusicSettings {
  let o: Record<string, unknown> = {};
  try {
    const parsed: unknown = raw == null ? {} : JSON.parse(raw);
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) o = parsed as Record<string, unknown>;
  } catch {
    o = {};
  }
  const repeat = o.repeat === 'off' || o.repeat === 'one' ? o.repeat : 'all';
  const volume = typeof o.volume === 'number' && Number.isFinite(o.volume) ? Math.min(1, Math.max(0, o.volume)) : DEFAULT_VOLUME;
  return { shuffle: o.shuffle === true, repeat, volume, mood: isMoodId(o.mood) ? o.mood : null };
}

export function nextRepeat(r: Repeat): Repeat {
  return REPEAT_CYCLE[(REPEAT_CYCLE.indexOf(r) + 1) % REPEAT_CYCLE.length];
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function loadSettings(): MusicSettings {
  let raw: string | null = null;
  try {
    raw = storage()?.getItem(SETTINGS_KEY) ?? null;
  } catch {
    raw = null;
  }
  return readSettings(raw);
}

export function saveSettings(s: MusicSettings): void {
  try {
    storage()?.setItem(SETTINGS_KEY, JSON.stringify(s));
  } catch {
    // A full or refused storage keeps the choice for this opening only.
  }
}
