// The simulated back end's material exchange: sample posts, the post check, own posts,
// a generated folder list with progress, and contact links that only open https.
import type { ApiError } from '../bridge';
import { baseName } from '../common/format';

type Args = Record<string, unknown>;
type Handler = (args: Args) => unknown | Promise<unknown>;

export interface ShareContext {
  emit(event: string, payload: unknown): void;
  now(): number;
}

interface Contact {
  method: string;
  value: string;
}
interface FileMeta {
  path: string;
  bytes: number;
  hash?: string;
}
interface Folder {
  name: string;
  files: FileMeta[];
  file_count: number;
  total_bytes: number;
}
interface Post {
  id: string;
  kind: 'offer' | 'want';
  nickname: string;
  lang: string;
  title: string;
  note: string;
  tags: string[];
  category: string | null;
  folder: Folder | null;
  contacts: Contact[];
  created_at: number;
  url: string;
}

const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

function fail(code: string, detail = ''): never {
  throw { code, detail } satisfies ApiError;
}

const METHODS: [string, string, string][] = [
  ['email', 'Email', 'email'],
  ['telegram', 'Telegram', 'handle'],
  ['kakao_talk', 'KakaoTalk', 'handle'],
  ['line', 'LINE', 'handle'],
  ['we_chat', 'WeChat', 'handle'],
  ['qq', 'QQ', 'number'],
  ['whats_app', 'WhatsApp', 'url'],
  ['signal', 'Signal', 'handle'],
  ['discord', 'Discord', 'handle'],
  ['google_chat', 'Google Chat', 'email'],
  ['messenger', 'Messenger', 'url'],
  ['threema', 'Threema', 'handle'],
  ['matrix', 'Matrix', 'handle'],
];

const EXAMPLES: Record<string, string> = {
  email: 'name@example.com',
  telegram: '@username',
  kakao_talk: 'open.kakao.com/o/…',
  line: 'LINE ID',
  we_chat: 'WeChat ID',
  qq: '12345678',
  whats_app: 'wa.me/message/…',
  signal: 'name.01',
  discord: 'username',
  google_chat: 'name@gmail.com',
  messenger: 'm.me/username',
  threema: 'ABCD1234',
  matrix: '@name:matrix.org',
};

const RECOMMENDED: Record<string, string[]> = {
  ko: ['kakao_talk', 'email', 'line', 'discord'],
  ja: ['line', 'email', 'discord', 'messenger'],
  zh: ['we_chat', 'qq', 'email', 'line'],
  es: ['whats_app', 'email', 'messenger', 'discord'],
  pt: ['whats_app', 'email', 'messenger', 'discord'],
  fr: ['whats_app', 'email', 'messenger', 'discord'],
  de: ['threema', 'email', 'whats_app', 'matrix'],
  en: ['email', 'discord', 'messenger', 'whats_app'],
};

// Each method's own link hosts, as the desktop back end knows them.
export const LINK_HOSTS: Record<string, string[]> = {
  telegram: ['t.me', 'telegram.me'],
  kakao_talk: ['open.kakao.com', 'qr.kakao.com', 'pf.kakao.com'],
  line: ['line.me'],
  whats_app: ['wa.me', 'chat.whatsapp.com'],
  signal: ['signal.me', 'signal.group'],
  discord: ['discord.gg', 'discord.com'],
  google_chat: ['chat.google.com'],
  messenger: ['m.me', 'messenger.com'],
  threema: ['threema.id'],
  matrix: ['matrix.to'],
};

const NICKNAMES: Record<string, string[]> = {
  ko: ['Haneul_01', 'Baram-7', 'Sori_22'],
  en: ['Swift_Otter', 'Calm-Heron', 'Bright_Fox'],
  ja: ['Sora_88', 'Kaze-3', 'Hoshi_12'],
  zh: ['Yun_66', 'Feng-8', 'Xing_21'],
  es: ['Rapido_Lince', 'Sol-9', 'Luna_14'],
  pt: ['Rio_Azul', 'Mar-5', 'Vento_30'],
  fr: ['Vif_Renard', 'Ciel-4', 'Etoile_19'],
  de: ['Flinker_Fuchs', 'Wind-6', 'Stern_11'],
};

export function methodOrder(lang: string): string[] {
  const rec = RECOMMENDED[lang] ?? RECOMMENDED.ko;
  const first = ['telegram', 'signal', ...rec];
  return [...first, ...METHODS.map(([id]) => id).filter((id) => !first.includes(id))];
}

const NICK_RULE = /^[A-Za-z][A-Za-z0-9_-]{2,23}$/;
const EMAIL_RULE = /^[^@\s]+@[^@\s]+\.[A-Za-z]{2,}$/;

/** The first failing check of a simulated post, as "field:code", or null. */
export function checkPost(input: Record<string, unknown>): string | null {
  const nick = String(input.nickname ?? '').trim();
  if (!NICK_RULE.test(nick)) return 'nickname:format';
  const title = String(input.title ?? '').trim();
  if (!title) return 'title:empty';
  if ([...title].length > 80) return 'title:too_long';
  const contacts = (Array.isArray(input.contacts) ? input.contacts : []) as Contact[];
  if (!contacts.some((c) => String(c?.value ?? '').trim())) return 'contacts:required';
  for (let i = 0; i < contacts.length; i += 1) {
    const value = String(contacts[i]?.value ?? '').trim();
    if (!value) continue;
    const scheme = /^([a-z][a-z0-9+.-]*):\/\//i.exec(value);
    if (scheme && scheme[1].toLowerCase() !== 'https') return `contacts.${i}:url_scheme`;
    if (scheme) {
      let host = '';
      try {
        host = new URL(value).hostname.toLowerCase().replace(/^www\./, '');
      } catch {
        return `contacts.${i}:format`;
      }
      if (!(LINK_HOSTS[contacts[i].method] ?? []).includes(host)) return `contacts.${i}:url_domain`;
    }
    const method = contacts[i].method;
    if ((method === 'email' || method === 'google_chat') && !EMAIL_RULE.test(value)) return `contacts.${i}:format`;
  }
  if (input.kind === 'offer' && !input.folder) return 'folder:required';
  return null;
}

function splitTags(tags: string): string[] {
  return tags
    .split(/[,，、]/)
    .map((t) => t.trim().replace(/^#/, ''))
    .filter((t) => t)
    .slice(0, 8);
}

function randomId(): string {
  const digits = '0123456789abcdefghijklmnopqrstuvwxyz';
  let s = 'd-';
  for (let i = 0; i < 6; i += 1) s += digits[Math.floor(Math.random() * 36)];
  return s;
}

function sampleFolder(name: string, paths: string[]): Folder {
  const files = paths.map((p, i) => ({ path: p, bytes: (i + 1) * 734_003, hash: `blake3:${(i * 7919 + 0x1a2b3c).toString(16).padStart(64, '0')}` }));
  return { name, files, file_count: files.length, total_bytes: files.reduce((a, f) => a + f.bytes, 0) };
}

function samplePosts(now: number): Post[] {
  const day = 86_400;
  const post = (p: Omit<Post, 'url'>): Post => ({ ...p, url: `https://veskaro.zelto.app/s/${p.id}` });
  return [
    post({ id: 'd-1k4m7q', kind: 'offer', nickname: 'Haneul_01', lang: 'ko', title: '옛 게임 지도 모음', note: '2000년대 전략 게임의 사용자 지도입니다.', tags: ['지도', 'retro'], category: 'game', folder: sampleFolder('Maps', ['maps/island.map', 'maps/desert.map', 'readme.txt']), contacts: [{ method: 'kakao_talk', value: 'https://open.kakao.com/o/sMaps01' }, { method: 'telegram', value: '@haneul_maps' }], created_at: now - day, }),
    post({ id: 'd-2p8r3s', kind: 'want', nickname: 'Swift_Otter', lang: 'en', title: 'Looking for 1990s lecture recordings', note: 'Physics lectures, any format.', tags: ['lecture'], category: 'video', folder: null, contacts: [{ method: 'email', value: 'otter@example.com' }, { method: 'discord', value: 'https://discord.gg/otterlab' }], created_at: now - 2 * day }),
    post({ id: 'd-3c6v9w', kind: 'offer', nickname: 'Flinker_Fuchs', lang: 'de', title: 'CAD-Vorlagen für Möbel', note: 'Freie Vorlagen.', tags: ['cad', 'möbel'], category: 'cad', folder: sampleFolder('Moebel', ['tisch.dwg', 'stuhl.dwg']), contacts: [{ method: 'threema', value: 'ABCD1234' }], created_at: now - 3 * day }),
    post({ id: 'd-4h2j5k', kind: 'offer', nickname: 'Sora_88', lang: 'ja', title: '写真の練習用素材', note: '', tags: ['photo'], category: 'photo', folder: sampleFolder('Practice', ['raw/001.dng', 'raw/002.dng', 'raw/003.dng']), contacts: [{ method: 'line', value: 'https://line.me/ti/p/sora88' }], created_at: now - 5 * day }),
    post({ id: 'd-5n1b8x', kind: 'want', nickname: 'Luna_14', lang: 'es', title: 'Busco partituras de guitarra', note: 'Clásica o flamenco.', tags: ['música'], category: 'music', folder: null, contacts: [{ method: 'whats_app', value: 'https://wa.me/34600000000' }], created_at: now - 8 * day }),
  ];
}

export function shareCommands(ctx: ShareContext): Record<string, Handler> {
  let posts: Post[] | null = null;
  const mine = new Map<string, { id: string; kind: string; title: string; created_at: number; url: string }>();
  let turn = 0;
  let nickTurn = 0;
  const board = () => (posts ??= samplePosts(ctx.now()));
  const myPosts = () => [...mine.values()].sort((a, b) => b.created_at - a.created_at);
  const langOf = (lang: unknown) => {
    const code = String(lang ?? '').slice(0, 2).toLowerCase();
    return RECOMMENDED[code] ? code : 'ko';
  };
  return {
    share_meta: ({ lang }) => {
      const code = langOf(lang);
      const names = NICKNAMES[code];
      nickTurn += 1;
      return {
        nickname_suggestion: names[nickTurn % names.length],
        contact_methods: methodOrder(code).map((id) => {
          const [, label, kind] = METHODS.find(([m]) => m === id)!;
          return { id, label, input_kind: kind, example: EXAMPLES[id] };
        }),
        base: 'mock',
        my_posts: myPosts(),
      };
    },
    share_collect: async ({ root }) => {
      const mineTurn = (turn += 1);
      const path = String(root ?? '').trim();
      ctx.emit('share-progress', { files: 0, bytes_hashed: 0, total_bytes: 0 });
      await sleep(900);
      if (turn !== mineTurn) fail('share-cancelled');
      const paths = Array.from({ length: 60 }, (_, i) => `part-${String(i + 1).padStart(2, '0')}.bin`);
      const folder = sampleFolder(baseName(path) || path, paths);
      ctx.emit('share-progress', { files: 30, bytes_hashed: folder.total_bytes / 2, total_bytes: folder.total_bytes });
      await sleep(900);
      if (turn !== mineTurn) fail('share-cancelled');
      return { ...folder, truncated: false, skipped: 1 };
    },
    share_cancel: () => {
      turn += 1;
      return null;
    },
    share_list: async ({ query }) => {
      await sleep(250);
      const q = (query ?? {}) as { q?: string | null; kind?: string | null; category?: string | null; lang?: string | null; page?: number };
      const words = String(q.q ?? '').toLowerCase().split(/\s+/).filter((w) => w);
      const kept = board()
        .filter((p) => (!q.kind || p.kind === q.kind) && (!q.category || p.category === q.category) && (!q.lang || p.lang === q.lang))
        .filter((p) => {
          const hay = [p.title, p.note, p.nickname, ...p.tags, p.folder?.name ?? '', ...(p.folder?.files.map((f) => f.path) ?? [])].join('\n').toLowerCase();
          return words.every((w) => hay.includes(w));
        })
        .sort((a, b) => b.created_at - a.created_at);
      const page = Number(q.page ?? 0);
      const items = kept.slice(page * 20, page * 20 + 20);
      return { items, next: kept.length > (page + 1) * 20 ? page + 1 : null };
    },
    share_get: async ({ id }) => {
      await sleep(80);
      const p = board().find((x) => x.id === id);
      if (!p) fail('share-not-found');
      return p;
    },
    share_post: async ({ input }) => {
      await sleep(400);
      const i = (input ?? {}) as Record<string, unknown>;
      const bad = checkPost(i);
      if (bad) fail('share-invalid', bad);
      const id = randomId();
      const folder = i.folder as Folder | null;
      const p: Post = {
        id,
        kind: i.kind === 'want' ? 'want' : 'offer',
        nickname: String(i.nickname).trim(),
        lang: 'ko',
        title: String(i.title).trim(),
        note: String(i.note ?? ''),
        tags: splitTags(String(i.tags ?? '')),
        category: typeof i.category === 'string' ? i.category : null,
        folder: folder ? { name: folder.name, files: folder.files.slice(0, 200), file_count: folder.file_count, total_bytes: folder.total_bytes } : null,
        contacts: ((i.contacts ?? []) as Contact[]).filter((c) => String(c.value ?? '').trim()).map((c) => ({ method: c.method, value: String(c.value).trim() })),
        created_at: ctx.now(),
        url: `https://veskaro.zelto.app/s/${id}`,
      };
      board().unshift(p);
      mine.set(id, { id, kind: p.kind, title: p.title, created_at: p.created_at, url: p.url });
      return { id, url: p.url, kept: true };
    },
    share_delete: ({ id }) => {
      const key = String(id ?? '');
      if (!mine.has(key)) fail('share-not-mine', key);
      mine.delete(key);
      posts = board().filter((p) => p.id !== key);
      return myPosts();
    },
    share_report: ({ reason }) => {
      if (!String(reason ?? '').trim()) fail('share-invalid', 'reason:empty');
      return null;
    },
    share_open_link: ({ value }) => {
      if (!String(value ?? '').trim().toLowerCase().startsWith('https://')) fail('share-bad-link');
      return null;
    },
  };
}
