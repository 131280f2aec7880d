// The simulated back end's plans: previews through a small stand-in for the pre-flight
// check, runs with their progress events, and the work history they leave.
import type { ApiError } from '../bridge';
import { baseName } from '../common/format';
import type { HistoryItem } from '../dialogs/history';
import type { CheckIssue, OpView, PlanView } from '../dialogs/opline';
import type { ScanView } from '../view';

type Args = Record<string, unknown>;
type Handler = (args: Args) => unknown | Promise<unknown>;

export interface PlanOp {
  op: string;
  mode?: string;
  src: string;
  dst?: string;
  new_name?: string;
  hold?: string;
  target?: string;
}

interface Plan {
  plan_id: string;
  summary: string;
  ops: PlanOp[];
}

export interface PlanContext {
  emit(event: string, payload: unknown): void;
  lastView(): ScanView | null;
  now(): number;
  /** The catalogue texts of a request's language. */
  texts(lang: unknown): Record<string, string>;
}

const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

function fail(code: string, detail = ''): never {
  throw { code, detail } satisfies ApiError;
}

// The sample removable drive, whose file system takes no links.
const NO_LINKS = /^\/media\/me\/USB(\/|$)/;
const BAD_NAME = /[/\0]/;

function sepOf(path: string): string {
  return path.includes('\\') ? '\\' : '/';
}

function joinPath(dir: string, name: string): string {
  const sep = sepOf(dir);
  return dir.endsWith(sep) ? dir + name : dir + sep + name;
}

function siblingOf(src: string, name: string): string {
  const sep = sepOf(src);
  const trimmed = src.replace(/[\\/]+$/, '');
  const at = trimmed.lastIndexOf(sep);
  return at < 0 ? name : trimmed.slice(0, at + 1) + name;
}

export function opView(index: number, op: PlanOp, bytes: number): OpView {
  if (op.op === 'rename') {
    return { index, kind: 'rename', mode: null, src: op.src, dst: siblingOf(op.src, op.new_name ?? ''), bytes };
  }
  if (op.op === 'replace_with_link') {
    return { index, kind: 'replace_with_link', mode: null, src: op.src, dst: op.target ?? '', bytes };
  }
  return { index, kind: 'relocate', mode: op.mode ?? 'move', src: op.src, dst: op.dst ?? '', bytes };
}

/** Where the operation would make a link, if it makes one. */
function linkAt(op: PlanOp): string | null {
  if (op.op !== 'relocate') return null;
  if (op.mode === 'link_only') return op.dst ?? null;
  if (op.mode === 'move_and_link' || op.mode === 'copy_verify_and_link') return op.src;
  return null;
}

export function check(ops: PlanOp[]): CheckIssue[] {
  const issues: CheckIssue[] = [];
  ops.forEach((op, i) => {
    if (op.op === 'rename' && BAD_NAME.test(op.new_name ?? '')) {
      issues.push({ op_index: i, kind: 'invalid_name', path: siblingOf(op.src, op.new_name ?? '') });
    }
    const link = linkAt(op);
    if (link && NO_LINKS.test(link)) issues.push({ op_index: i, kind: 'links_unsupported', path: link });
  });
  return issues;
}

function sizeIn(view: ScanView | null, path: string): number {
  if (!view) return 0;
  const row = [...view.categories.flatMap((c) => c.top), ...view.mixed].find((f) => f.path === path);
  return row?.total_bytes ?? 0;
}

function sampleHistory(now: number): HistoryItem[] {
  const op = (src: string, dst: string, mode: string): OpView => ({ index: 0, kind: 'relocate', mode, src, dst, bytes: 0 });
  return [
    {
      plan_id: 'pln_18c4f1a9e20',
      at: now - 3 * 3600,
      ops: 4,
      first: op('/home/me/Games/Heroic/Hades', '/media/me/Data/Games/Hades', 'move_and_link'),
      can_undo: true,
      emptied: false,
      source: 'mcp',
      client: 'Claude Code',
      summary: 'Move idle games to the Data disk',
    },
    {
      plan_id: 'pln_18c2b07d410',
      at: now - 2 * 86400,
      ops: 1,
      first: op('/home/me/Downloads/Installers', '/media/me/Data/Archive/Installers', 'move'),
      can_undo: true,
      emptied: false,
      source: null,
      client: null,
      summary: null,
    },
    {
      plan_id: 'pln_18bd6e2c980',
      at: now - 9 * 86400,
      ops: 12,
      first: op('/home/me/Pictures/DCIM 2019-2024', '/media/me/Data/Photos/DCIM 2019-2024', 'copy_verify'),
      can_undo: false,
      emptied: true,
      source: null,
      client: null,
      summary: null,
    },
  ];
}

/** The plan commands of the simulated back end over one history kept for the page's life. */
export function planCommands(ctx: PlanContext): Record<string, Handler> {
  const history = sampleHistory(ctx.now());
  let ids = 0;
  const newId = () => `pln_${Date.now().toString(16)}${++ids > 1 ? `-${ids}` : ''}`;

  const preview = (op: PlanOp, bytes: number): PlanView => {
    const plan = { plan_id: newId(), summary: '', ops: [op] };
    return { plan, ops: [opView(0, op, bytes)], issues: check(plan.ops), total_bytes: bytes };
  };

  return {
    preview_relocate: ({ src, dstDir, mode }) => {
      const from = String(src ?? '');
      const name = baseName(from);
      if (!from || !name) fail('issue-source-missing', from);
      const op: PlanOp = { op: 'relocate', mode: String(mode ?? 'move'), src: from, dst: joinPath(String(dstDir ?? ''), name) };
      return preview(op, sizeIn(ctx.lastView(), from));
    },
    preview_rename: ({ src, newName }) => preview({ op: 'rename', src: String(src ?? ''), new_name: String(newName ?? '').trim() }, 0),
    run_plan: async ({ plan }) => {
      const p = plan as Plan | undefined;
      if (!p || typeof p.plan_id !== 'string' || !Array.isArray(p.ops)) fail('err-generic', 'plan');
      const total = p.ops.length;
      if (total > 10) {
        ctx.emit('work-progress', { stage: 'check', done: 0, total, name: '' });
        await sleep(600);
        const steps = Math.min(60, total);
        for (let s = 0; s < steps; s += 1) {
          const i = Math.min(total - 1, Math.floor((s * total) / steps));
          ctx.emit('work-progress', { stage: 'run', done: i, total, name: baseName(p.ops[i].src ?? '') });
          await sleep(90);
        }
        ctx.emit('work-progress', { stage: 'end', done: 0, total: 0, name: '' });
      }
      await sleep(300);
      if (total > 0) {
        history.unshift({
          plan_id: p.plan_id,
          at: ctx.now(),
          ops: total,
          first: opView(0, p.ops[0], 0),
          can_undo: true,
          emptied: false,
          source: null,
          client: null,
          summary: null,
        });
      }
      return { plan_id: p.plan_id, done: total };
    },
    undo_plan: ({ planId }) => {
      const item = history.find((h) => h.plan_id === planId && h.can_undo);
      if (!item) fail('err-generic', `되돌릴 작업이 없습니다: ${String(planId ?? '')}`);
      item.can_undo = false;
      return item.ops;
    },
    ...dupCommands(ctx, newId),
    history: () => history.slice(0, 50),
    history_ops: () => [],
    recover_list: () => [],
  };
}

// ---------------------------------------------------------------- duplicates

const MB = 1024 ** 2;

function sampleDups() {
  return {
    groups: [
      {
        kind: 'folder',
        name: 'Trip 2023',
        bytes: 2300 * MB,
        files: 412,
        copies: [
          { path: '/media/me/Data/Photos/Trip 2023', newest: 1_700_000_000 },
          { path: '/media/me/Data/Backup/Photos/Trip 2023', newest: 1_700_000_000 },
          { path: '/home/me/Pictures/Trip 2023', newest: 1_699_000_000 },
        ],
      },
      {
        kind: 'file',
        name: 'ubuntu-24.04-desktop-amd64.iso',
        bytes: 5900 * MB,
        files: 1,
        copies: [
          { path: '/media/me/Data/ISO/ubuntu-24.04-desktop-amd64.iso', newest: 1_713_000_000 },
          { path: '/home/me/Downloads/ubuntu-24.04-desktop-amd64.iso', newest: 1_713_100_000 },
        ],
      },
    ],
    regenerable: [
      { path: '/media/me/Data/Projects/site/node_modules', kind: 'node_modules', bytes: 780 * MB, files: 41_200 },
      { path: '/media/me/Data/Projects/engine/target', kind: 'cargo-target', bytes: 1400 * MB, files: 9_800 },
    ],
    files_seen: 184_320,
    dirs_seen: 21_540,
    truncated: false,
  };
}

/** "home_me_Downloads" from "/home/me/Downloads". */
function originLabel(parent: string): string {
  return parent.split('/').filter(Boolean).join('_') || 'root';
}

/** Where the sample computer holds an item: in the home folder on the system disk, at the disk's mount point elsewhere. */
function holdTarget(path: string, area: string, batch: string, holdName: string): string {
  const mount = /^\/media\/me\/[^/]+/.exec(path)?.[0];
  const base = mount ? `${mount}/${holdName}` : `/home/me/${holdName}`;
  const at = path.lastIndexOf('/');
  return [base, area, batch, originLabel(path.slice(0, at)), path.slice(at + 1)].join('/');
}

interface DupInput {
  groups?: { kind: string; keep: string; remove: string[] }[];
  rebuildable?: string[];
  link?: boolean;
}

function dupCommands(ctx: PlanContext, newId: () => string): Record<string, Handler> {
  return {
    dup_find: async () => {
      const steps = [
        { stage: 'walk', files: 61_000, bytes: 410 * 1024 * MB, total: 0 },
        { stage: 'walk', files: 184_320, bytes: 1210 * 1024 * MB, total: 0 },
        { stage: 'compare', files: 210, bytes: 700 * MB, total: 826 },
        { stage: 'compare', files: 826, bytes: 2600 * MB, total: 826 },
      ];
      for (const p of steps) {
        ctx.emit('dup-progress', p);
        await sleep(140);
      }
      return sampleDups();
    },
    dup_plan: async ({ input, lang }) => {
      const t = ctx.texts(lang);
      const inp = (input ?? {}) as DupInput;
      const picks = (inp.groups ?? []).flatMap((g) => g.remove.map((src) => ({ src, keep: g.keep })));
      const rebuild = inp.rebuildable ?? [];
      const total = picks.length + rebuild.length;
      ctx.emit('dup-progress', { stage: 'verify', files: 0, bytes: 0, total: total * 100 * MB });
      await sleep(400);
      if (!total) return { preview: null, summary: t['dup-nothing'] ?? 'dup-nothing', skipped: 0 };
      const d = new Date(ctx.now() * 1000);
      const secs = d.getUTCHours() * 3600 + d.getUTCMinutes() * 60 + d.getUTCSeconds();
      const batch = `${d.toISOString().slice(0, 10)}-${secs}`;
      const hold = t['hold-folder'] ?? 'Zelto Holding';
      const ops: PlanOp[] = [
        ...picks.map(({ src, keep }): PlanOp => {
          const dst = holdTarget(src, 'duplicates', batch, hold);
          return inp.link ? { op: 'replace_with_link', src, hold: dst, target: keep } : { op: 'relocate', mode: 'move', src, dst };
        }),
        ...rebuild.map((src): PlanOp => ({ op: 'relocate', mode: 'move', src, dst: holdTarget(src, 'rebuildable', batch, hold) })),
      ];
      const summary = (t['dup-plan-summary'] ?? '').replace(/\{\s*\$count\s*\}/, String(ops.length));
      const plan = { plan_id: newId(), summary, ops };
      const sizes = sampleDups();
      const sizeOf = (src: string) =>
        sizes.groups.find((g) => g.copies.some((c) => c.path === src))?.bytes ?? sizes.regenerable.find((r) => r.path === src)?.bytes ?? 0;
      const views = ops.map((op, i) => opView(i, op, sizeOf(op.src)));
      return {
        preview: { plan, ops: views, issues: check(ops), total_bytes: views.reduce((s, v) => s + v.bytes, 0) },
        summary,
        skipped: 0,
      };
    },
    dup_cancel: () => null,
  };
}
