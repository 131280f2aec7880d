// The simulated back end's presets and schedules: sample counts and variables, plans made
// from the open sample map, and schedules kept for the page's life.
import type { ApiError } from '../bridge';
import { baseName } from '../common/format';
import type { PlanView } from '../dialogs/opline';
import type { Job } from '../dialogs/presets';
import { check, opView, type PlanOp } from './previewplans';
import type { ScanView } from '../view';

type Args = Record<string, unknown>;
type Handler = (args: Args) => unknown | Promise<unknown>;

export interface PresetContext {
  emit(event: string, payload: unknown): void;
  lastView(): ScanView | null;
  now(): number;
  judge(): boolean;
}

const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));
const GIB = 1024 ** 3;
const PERIOD: Record<string, number> = { daily: 86400, weekly: 7 * 86400, monthly: 30 * 86400 };

function fail(code: string, detail = ''): never {
  throw { code, detail } satisfies ApiError;
}

const PRESETS = [
  { id: 'tidy-loose', purposes: [], idle_only: false, uses_library: false, loose: true, candidates: 312 },
  { id: 'idle-games', purposes: ['game'], idle_only: true, uses_library: false, loose: false, candidates: 3 },
  { id: 'idle-media', purposes: ['movie', 'video', 'music'], idle_only: true, uses_library: false, loose: false, candidates: 5 },
  { id: 'idle-dev', purposes: ['dev'], idle_only: true, uses_library: false, loose: false, candidates: 2 },
  { id: 'archive-work', purposes: ['work'], idle_only: true, uses_library: false, loose: false, candidates: 4 },
  { id: 'protect-photos', purposes: ['photo'], idle_only: false, uses_library: false, loose: false, candidates: 1 },
  { id: 'free-space', purposes: [], idle_only: false, uses_library: false, loose: false, candidates: 12 },
  { id: 'link-library', purposes: [], idle_only: false, uses_library: true, loose: false, candidates: 0 },
];

export function presetCommands(ctx: PresetContext): Record<string, Handler> {
  const vars = {
    idle_days: 90,
    min_bytes: GIB,
    target: '/media/me/Data/Zelto' as string | null,
    library: null as string | null,
    purpose_names: {},
    loose_images_only: false,
    shelf_names: {},
  };
  let jobs: Job[] = [];
  let ids = 0;
  const root = () => ctx.lastView()?.root ?? '/home/me';
  const join = (dir: string, name: string) => `${dir.replace(/\/+$/, '')}/${name}`;

  const looseOps = (imagesOnly: boolean): PlanOp[] => {
    const r = root();
    const ops: PlanOp[] = [];
    for (let i = 1; i <= 260; i += 1) {
      const name = `IMG_${String(i).padStart(4, '0')}.jpg`;
      ops.push({ op: 'relocate', mode: 'move', src: join(r, name), dst: join(join(join(r, 'Images'), 'IMG'), name) });
    }
    if (!imagesOnly) {
      for (let i = 1; i <= 52; i += 1) {
        const name = `report-${i}.pdf`;
        ops.push({ op: 'relocate', mode: 'move', src: join(r, name), dst: join(join(r, 'Documents'), name) });
      }
    }
    return ops;
  };

  const folderOps = (target: string): [PlanOp[], number[]] => {
    const view = ctx.lastView();
    const folders = (view?.categories ?? []).flatMap((c) => c.top).slice(0, 3);
    const ops = folders.map((f) => ({ op: 'relocate', mode: 'move', src: f.path, dst: join(target, baseName(f.path)) }));
    return [ops, folders.map((f) => f.total_bytes)];
  };

  return {
    preset_list: () => ({ presets: PRESETS.map((p) => ({ ...p, purposes: [...p.purposes] })), vars: { ...vars } }),
    preset_run: async ({ input }) => {
      await sleep(500);
      const i = (input ?? {}) as { id?: string; judge?: boolean; idle_days?: number; min_gb?: number; target?: string | null; library?: string | null; images_only?: boolean };
      const preset = PRESETS.find((p) => p.id === i.id);
      if (!preset) fail('err-generic', String(i.id ?? ''));
      vars.idle_days = i.idle_days ?? vars.idle_days;
      vars.min_bytes = Math.trunc(Math.min(Math.max(i.min_gb ?? 0, 0), 100000) * GIB);
      vars.loose_images_only = !!i.images_only;
      if (i.target?.trim()) vars.target = i.target.trim();
      if (i.library?.trim()) vars.library = i.library.trim();
      const judged = !!i.judge && !preset.loose && ctx.judge();
      const [ops, sizes] = preset.loose ? [looseOps(vars.loose_images_only), []] : folderOps(vars.target ?? '/media/me/Data/Zelto');
      const summary = `${preset.id}: ${ops.length}`;
      const plan = { plan_id: `pln_${Date.now().toString(16)}p${++ids}`, summary, ops };
      const preview: PlanView | null = ops.length
        ? {
            plan,
            ops: ops.map((op, n) => opView(n, op, sizes[n] ?? 2_400_000)),
            issues: check(ops),
            total_bytes: ops.reduce((sum, _op, n) => sum + (sizes[n] ?? 2_400_000), 0),
          }
        : null;
      return {
        text: summary,
        preview,
        confidences: judged ? [0.93, 0.8, 0.71].slice(0, ops.length) : [],
        preset: preset.id,
        tools_used: [],
        refusal: null,
      };
    },
    schedule_list: () => jobs.map((j) => ({ ...j })),
    schedule_save: ({ input, lang }) => {
      const i = (input ?? {}) as { preset?: string; every?: string; idle_days?: number; min_gb?: number; target?: string | null; library?: string | null; images_only?: boolean };
      const preset = PRESETS.find((p) => p.id === i.preset);
      if (!preset) fail('err-generic', String(i.preset ?? ''));
      const target = i.target?.trim() || null;
      const library = i.library?.trim() || null;
      if ((preset.uses_library && !library) || (!preset.uses_library && !preset.loose && !target)) fail('schedule-needs-dest');
      const every = (i.every ?? 'daily') as Job['every'];
      const id = `${preset.id}-preview`;
      const old = jobs.find((j) => j.id === id);
      const job: Job = {
        id,
        preset: preset.id,
        root: root(),
        every,
        idle_days: Math.min(Math.max(i.idle_days ?? 1, 1), 3650),
        min_bytes: Math.trunc(Math.max(i.min_gb ?? 0, 0) * GIB),
        target,
        library,
        images_only: !!i.images_only,
        lang: String(lang ?? 'ko').slice(0, 2),
        next_at: ctx.now() + PERIOD[every],
        last: old?.last ?? null,
        night_only: false,
        postponed: null,
      };
      jobs = old ? jobs.map((j) => (j.id === id ? job : j)) : [...jobs, job];
      return jobs.map((j) => ({ ...j }));
    },
    schedule_remove: ({ id }) => {
      jobs = jobs.filter((j) => j.id !== id);
      return jobs.map((j) => ({ ...j }));
    },
    schedule_run: async ({ id }) => {
      await sleep(500);
      const job = jobs.find((j) => j.id === id);
      if (job) {
        const at = ctx.now();
        job.last = { at, done: 3, plan_id: `pln_${Date.now().toString(16)}s`, error: null };
        job.next_at = at + PERIOD[job.every];
        job.postponed = null;
        ctx.emit('schedule-ran', { id: job.id, preset: job.preset, done: 3, error: null });
      }
      return jobs.map((j) => ({ ...j }));
    },
  };
}
