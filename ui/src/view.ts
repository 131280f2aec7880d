// Shapes of the records the scan and browse commands answer with.
import type { Probe } from './viewers/codecs';

export interface LooseView {
  files: number;
  bytes: number;
}

export interface FolderView {
  path: string;
  name: string;
  bytes: number;
  total_bytes: number;
  files: number;
  newest: number | null;
  state: string;
  share: number;
}

export interface CategoryView {
  id: string;
  bytes: number;
  folders: number;
  confidence: number;
  hint: string;
  chips: string[];
  top: FolderView[];
  loose: LooseView | null;
}

export interface ChildView {
  path: string;
  name: string;
  bytes: number;
  purpose: string | null;
}

export interface ScanView {
  root: string;
  total_bytes: number;
  other_bytes: number;
  dirs: number;
  files: number;
  errors: number;
  scanned_at: number;
  categories: CategoryView[];
  mixed: FolderView[];
  children: ChildView[];
  fast: boolean;
  cached: boolean;
  stale: boolean;
  network: boolean;
  updated_at: number | null;
  unknown: boolean;
}

export interface Entry {
  name: string;
  path: string;
  is_dir: boolean;
  bytes: number;
  modified: number | null;
  kind: string;
}

export interface FolderListing {
  path: string;
  parent: string | null;
  entries: Entry[];
  more: boolean;
}

export interface FileFacts {
  name: string;
  path: string;
  kind: string;
  bytes: number;
  created: number | null;
  modified: number | null;
  readonly: boolean;
  hidden: boolean;
  meta: [string, string][];
  /** The media probe's record of a video. */
  video: Probe | null;
}

export interface SettingsView {
  cache_minutes: number;
  cache_entries: number;
  tray: boolean;
  watch: boolean;
  exclude: string[];
  network_ask: boolean;
}

/** Every top folder of every category, largest first. */
export function allTopFolders(view: ScanView): FolderView[] {
  return view.categories.flatMap((c) => c.top).sort((a, b) => b.bytes - a.bytes);
}

export function categoryOf(view: ScanView, path: string): CategoryView | undefined {
  return view.categories.find((c) => c.top.some((f) => f.path === path));
}
