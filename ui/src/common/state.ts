// The one application state of the page.
import type { ScanView } from '../view';

export interface AppInfo {
  version: string;
  device_name: string;
  downloads: string | null;
  platform: string;
  locale: string;
  locales: [string, string][];
  texts: Record<string, string>;
  mpv: boolean;
  data_dir: string;
}

export interface Drive {
  path: string;
  label: string;
  fs: string;
  kind: string;
  total: number;
  free: number;
  fast_scan: boolean;
}

export interface Rules {
  custom: { id: string; name: string; keywords?: string[] }[];
  folders: { path: string; category: string | null }[];
  clues: { token: string; category: string | null }[];
}

export interface AppState {
  info: AppInfo | null;
  drives: Drive[];
  scan: ScanView | null;
  rules: Rules;
  ai: Record<string, unknown> | null;
}

export const appState: AppState = {
  info: null,
  drives: [],
  scan: null,
  rules: { custom: [], folders: [], clues: [] },
  ai: null,
};
