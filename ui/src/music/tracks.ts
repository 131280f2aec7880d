// Track names and times as the player shows them.
import type { Track } from './deck';

export interface TrackSource {
  path: string;
  name: string;
  bytes: number;
}

/** The file name without a final extension of 2-5 letters or digits. */
export function trackTitle(name: string): string {
  const cut = name.replace(/\.[\p{L}\p{N}]{2,5}$/u, '');
  return cut ? cut : name;
}

export function toTracks(entries: TrackSource[], urlOf: (path: string) => string): Track[] {
  return entries.map((e, i) => ({ id: `${i}:${e.path}`, title: e.name, url: urlOf(e.path), duration: null, playable: true, bytes: e.bytes }));
}

/** h:mm:ss from an hour on, else m:ss; negative or unknown as 0. */
export function clockTime(seconds: number): string {
  const s = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const ss = String(s % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${ss}` : `${m}:${ss}`;
}
