// Sample disk contents of the simulated back end: the map, listings and file
// facts of a Linux computer. Every root gets a map of its own, scaled down
// for folders below a drive.
import { baseName, parentPath } from '../common/format';
import type { CategoryView, ChildView, Entry, FileFacts, FolderListing, FolderView, ScanView } from '../view';

const GB = 1024 ** 3;
const DAY = 86400;

// Category, relocation hint, clues, folders (path below the home folder, or below the root
// when it starts with "/"; GB, state).
type SampleCat = [string, string, string[], [string, number, string?][], number?];
const CATS: SampleCat[] = [
  ['game', 'move_and_link', ['libsteam_api.so', '@gamedata', 'Steam'], [
    ['.local/share/Steam/steamapps/common/Cyberpunk 2077', 96],
    ['.local/share/Steam/steamapps/common/Baldurs Gate 3', 122],
    ['Games/Heroic/Hades', 41],
    ['Games/Lutris/League of Legends', 24],
    ['.local/share/Steam/steamapps/common/Stardew Valley', 0.6],
  ], 2.1],
  ['movie', 'move', ['1080p', '@video', '@subtitle'], [
    ['Videos/Movies/2023', 88],
    ['Videos/Movies/Classics', 50, 'candidate'],
  ], 1.4],
  ['dev', 'link_only', ['.git', 'package.json', 'node_modules'], [
    ['Projects/zelto-web', 12],
    ['Projects/android-app', 31],
    ['Projects/ml-notebooks', 18, 'candidate'],
  ]],
  ['photo', 'copy_verify', ['DCIM', '@image', '@raw'], [
    ['Pictures/DCIM 2019-2024', 46],
    ['Pictures/Wedding', 26],
  ], 0.8],
  ['music', 'move', ['@audio', '@playlist', '@archive'], [
    ['Music/FLAC', 38],
    ['Music/K-Pop', 26],
  ], 0.3],
  ['work', 'copy_verify', ['@document', '@text', '@design'], [
    ['Documents/Reports', 40],
    ['Documents/Contracts', 22],
    ['Documents/Lectures', 34, 'mixed'],
  ], 1.2],
  ['video', 'move', ['capture-*', '@video'], [['Videos/Captures', 34]], 2.4],
  ['cad', 'copy_verify', ['@cad', '@model3d', '@font'], [['Projects/CAD/Bracket v3', 8]]],
  ['utility', 'move', ['*.AppImage', '@vdisk', '@installer'], [['Downloads/Installers', 26]], 3.2],
  ['system', 'link_only', ['.cache', '/var/cache'], [['/var/cache', 20, 'candidate'], ['.cache', 6]]],
];

const OTHER_GB = 37;
const CONF: Record<string, number> = { game: 0.91, movie: 0.86, dev: 0.93, photo: 0.88, music: 0.9, work: 0.77, video: 0.72, cad: 0.69, utility: 0.81, system: 0.95 };

/** The sample computer's user and the mount points of its drives. */
export const SAMPLE_HOME = '/home/me';

function isDriveRoot(root: string): boolean {
  return /^\/+$/.test(root) || /^\/media\/[^/]+\/[^/]+\/?$/.test(root) || /^\/mnt\/[^/]+\/?$/.test(root);
}

function join(root: string, rel: string): string {
  return root.endsWith('/') ? root + rel : `${root}/${rel}`;
}

/** A sample folder's path below the root: the whole system drive holds the home folder. */
function below(root: string, rel: string): string {
  if (rel.startsWith('/')) return rel.slice(1);
  return /^\/+$/.test(root) ? `${SAMPLE_HOME.slice(1)}/${rel}` : rel;
}

function folder(path: string, bytes: number, newest: number, state = 'confirmed', share = 0.9): FolderView {
  return { path, name: baseName(path), bytes, total_bytes: bytes, files: Math.max(1, Math.round(bytes / (40 * 1024 ** 2))), newest, state, share };
}

export function sampleView(root: string, now: number): ScanView {
  const scale = isDriveRoot(root) ? 1 : 0.04;
  const size = (gb: number) => Math.round(gb * scale * GB);
  const categories: CategoryView[] = [];
  const byChild = new Map<string, { bytes: number; cat: Map<string, number> }>();
  const mixed: FolderView[] = [];
  CATS.forEach(([id, hint, chips, folders, looseGb], ci) => {
    const top = folders
      .map(([rel, gb, state], fi) => folder(join(root, below(root, rel)), size(gb), now - (ci * 7 + fi) * DAY, state ?? 'confirmed', state ? 0.58 : CONF[id]))
      .sort((a, b) => b.bytes - a.bytes);
    const loose = looseGb ? { files: Math.round(looseGb * 60), bytes: size(looseGb) } : null;
    const bytes = top.reduce((s, f) => s + f.bytes, 0) + (loose?.bytes ?? 0);
    categories.push({ id, bytes, folders: top.length, confidence: CONF[id], hint, chips, top, loose });
    top.filter((f) => f.state === 'mixed').forEach((f) => mixed.push(f));
    folders.forEach(([rel, gb]) => {
      const first = below(root, rel).split('/')[0];
      const entry = byChild.get(first) ?? { bytes: 0, cat: new Map() };
      entry.bytes += size(gb);
      entry.cat.set(id, (entry.cat.get(id) ?? 0) + size(gb));
      byChild.set(first, entry);
    });
  });
  categories.sort((a, b) => b.bytes - a.bytes);
  const children: ChildView[] = [...byChild].map(([name, { bytes, cat }]) => ({
    path: join(root, name),
    name,
    bytes,
    purpose: [...cat].sort((a, b) => b[1] - a[1])[0][0],
  }));
  children.push({ path: join(root, 'tmp'), name: 'tmp', bytes: size(OTHER_GB * 0.6), purpose: null });
  const other = size(OTHER_GB);
  const total = categories.reduce((s, c) => s + c.bytes, 0) + other;
  const dirs = Math.round(184_000 * scale) + 12;
  return {
    root, total_bytes: total, other_bytes: other, dirs, files: dirs * 9, errors: scale === 1 ? 3 : 0,
    scanned_at: now, categories, mixed, children, fast: false, cached: false, stale: false,
    network: root.startsWith('/mnt/'), updated_at: null, unknown: false,
  };
}

/** A folder that has not been scanned: no map, only what lies directly in it. */
export function unknownView(root: string, now: number): ScanView {
  return {
    root, total_bytes: 0, other_bytes: 0, dirs: 0, files: 0, errors: 0, scanned_at: now, categories: [],
    mixed: [], children: [], fast: false, cached: false, stale: false, network: root.startsWith('/mnt/'),
    updated_at: null, unknown: true,
  };
}

const KINDS: [string, RegExp][] = [
  ['text', /\.(txt|md|log|csv|json|xml|ini|html?|css|js|ts|py|nfo)$/i],
  ['image', /\.(jpe?g|png|gif|bmp|svg|webp|avif)$/i],
  ['subtitle', /\.(smi|srt|vtt|ass|ssa)$/i],
  ['audio', /\.(mp3|wav|ogg|m4a|aac|flac|opus)$/i],
  ['video', /\.(mp4|m4v|mov|mkv|webm)$/i],
];

export function kindOf(name: string): string {
  return KINDS.find(([, re]) => re.test(name))?.[0] ?? 'other';
}

const FILES: [string, number][] = [
  ['Budget 2025.xlsx', 184_320],
  ['notes.txt', 2_310],
  ['holiday-01.jpg', 3_482_112],
  ['holiday-02.jpg', 2_917_376],
  ['interview.mp4', 412_090_368],
  ['interview.srt', 41_200],
  ['theme.flac', 31_457_280],
  ['setup.AppImage', 88_080_384],
  ['README.md', 4_096],
];

/** An entry's path in a listed folder. */
function childPath(path: string, name: string): string {
  return path.endsWith('/') ? path + name : `${path}/${name}`;
}

export function sampleListing(path: string, view: ScanView | null, now: number): FolderListing {
  const under = (name: string) => childPath(path, name);
  const dirs = view && view.root === path && view.children.length ? view.children.map((c) => c.name) : ['Archive', 'Drafts'];
  const entries: Entry[] = [
    ...dirs.map((name, i) => ({ name, path: under(name), is_dir: true, bytes: 0, modified: now - (i + 1) * DAY, kind: 'folder' })),
    ...FILES.map(([name, bytes], i) => ({ name, path: under(name), is_dir: false, bytes, modified: now - (i + 2) * 3 * DAY, kind: kindOf(name) })),
  ];
  const parent = parentPath(path);
  return { path, parent: !parent || parent === path ? null : parent, entries, more: false };
}

export function sampleFacts(path: string, now: number): FileFacts | null {
  const name = baseName(path);
  const known = FILES.find(([n]) => n === name);
  if (!known && !/\.[A-Za-z0-9]+$/.test(name)) return null;
  const kind = kindOf(name);
  const meta: [string, string][] = [];
  if (kind === 'image') meta.push(['taken', '2024-08-14T16:32:05'], ['camera', 'Galaxy S23'], ['lat', '37.5665'], ['lon', '126.9780']);
  if (kind === 'audio') meta.push(['title', 'Theme'], ['artist', 'Sample Band'], ['album', 'Demo'], ['year', '2021']);
  if (/\.(docx|xlsx|pptx)$/i.test(name)) meta.push(['author', 'Me'], ['created', '2025-01-03T09:12:00']);
  if (/\.(exe|AppImage)$/i.test(name)) meta.push(['product', 'Sample Installer'], ['company', 'Sample Corp'], ['ver', '4.2.0']);
  return {
    name, path, kind, bytes: known?.[1] ?? 1_048_576, created: now - 90 * DAY, modified: now - 6 * DAY,
    readonly: false, hidden: name.startsWith('.'), meta,
    video: kind === 'video' ? { container: 'mp4', video: ['h264'], audio: ['aac'], width: 1920, height: 1080 } : null,
  };
}

const MEDIA: Record<string, [string, number][]> = {
  image: Array.from({ length: 24 }, (_, i) => [`IMG_${String(1001 + i)}.jpg`, 2_400_000 + i * 37_000]),
  audio: Array.from({ length: 12 }, (_, i) => [`${String(i + 1).padStart(2, '0')} - Track ${i + 1}.flac`, 28_000_000 + i * 910_000]),
  video: Array.from({ length: 6 }, (_, i) => [`clip-${String(i + 1).padStart(2, '0')}.mp4`, 180_000_000 + i * 21_000_000]),
};

/**
 * The media files of one kind under a folder, as list_media answers them; none of another
 * kind. `photos` asks for that many generated pictures instead (the photo demo).
 */
export function sampleMedia(path: string, kind: string, now: number, photos = 0): Entry[] {
  const files: [string, number][] =
    kind === 'image' && photos > 0
      ? Array.from({ length: photos }, (_, i) => [`IMG_${String(1001 + i)}.jpg`, 2_400_000 + ((i * 7919) % 900_000)])
      : (MEDIA[kind] ?? []);
  return files.map(([name, bytes], i) => ({ name, path: childPath(path, name), is_dir: false, bytes, modified: now - (i + 1) * DAY, kind }));
}

/** The one sample game with a launcher. */
export const SAMPLE_GAME = 'Cyberpunk 2077';

const SAMPLE_SRT = '1\n00:00:01,000 --> 00:00:04,000\nHello, and welcome.\n\n2\n00:00:05,000 --> 00:00:08,000\nThis is a sample subtitle.\n';
const SAMPLE_SMI =
  '<SAMI><BODY><SYNC Start=1000><P Class=KRCC>안녕하세요.<P Class=ENCC>Hello.<SYNC Start=4000><P Class=KRCC>&nbsp;<P Class=ENCC>&nbsp;</BODY></SAMI>';

export function sampleText(path: string): { text: string; truncated: boolean; encoding: string } {
  if (/\.srt$/i.test(path)) return { text: SAMPLE_SRT, truncated: false, encoding: 'UTF-8' };
  if (/\.smi$/i.test(path)) return { text: SAMPLE_SMI, truncated: false, encoding: 'EUC-KR' };
  return { text: 'Shopping list\n- bread\n- milk\n', truncated: false, encoding: 'UTF-8' };
}

/** Subtitles beside a sample video, named after it. */
export function sampleSubtitles(video: string): { path: string; name: string; lang: string | null; mapped: boolean }[] {
  const stem = video.replace(/\.[^.\\/]*$/, '');
  const name = (p: string) => baseName(p);
  return [
    { path: `${stem}.ko.smi`, name: name(`${stem}.ko.smi`), lang: 'ko', mapped: false },
    { path: `${stem}.en.srt`, name: name(`${stem}.en.srt`), lang: 'en', mapped: false },
  ];
}
