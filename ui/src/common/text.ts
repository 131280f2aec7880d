// Message lookup: every visible text is a catalogue id resolved at render time.
import { invoke } from '../port';
import { appState } from './state';

export function hasText(id: string): boolean {
  const texts = appState.info?.texts;
  return !!texts && Object.prototype.hasOwnProperty.call(texts, id);
}

export function text(id: string): string {
  return hasText(id) ? appState.info!.texts[id] : id;
}

export type Args = Record<string, unknown>;

export function fillArgs(template: string, args: Args = {}): string {
  return template.replace(/\{\s*\$([A-Za-z_][A-Za-z0-9_-]*)\s*\}/g, (_, name: string) =>
    Object.prototype.hasOwnProperty.call(args, name) && args[name] != null ? String(args[name]) : '',
  );
}

export function textWith(id: string, args: Args = {}): string {
  return fillArgs(text(id), args);
}

/** Number-dependent texts: the back end picks the plural form. */
export function countText(id: string, count: number): Promise<string> {
  return invoke<string>('tr_count', { lang: appState.info?.locale, id, count });
}

export function errorText(error: unknown): string {
  if (typeof error !== 'object' || error === null || typeof (error as { code?: unknown }).code !== 'string') {
    return String(error);
  }
  const { code, detail } = error as { code: string; detail?: unknown };
  const message = hasText(code) ? text(code) : text('err-generic');
  const extra = detail == null ? '' : String(detail);
  return extra ? `${message} (${extra})` : message;
}

export function issueText(kind: string, apps: string[] = []): string {
  return textWith(`issue-${kind.replaceAll('_', '-')}`, {
    apps: apps.length ? ` (${apps.join(', ')})` : '',
  });
}

export function clueLabel(clue: string): string {
  if (clue.startsWith('@')) return text(`mix-${clue.slice(1)}`);
  if (clue.startsWith('*:/')) return `*:\\${clue.slice(3).replaceAll('/', '\\')}`;
  return clue;
}

const MODES: Record<string, { ids: string[]; icon: string }> = {
  link_only: { ids: ['link-only'], icon: 'link' },
  move: { ids: ['move-files'], icon: 'move' },
  move_and_link: { ids: ['move-and-link'], icon: 'hybrid' },
  copy_verify: { ids: ['copy-verify'], icon: 'verify' },
  copy_verify_and_link: { ids: ['copy-verify', 'link-only'], icon: 'verify' },
};

function modeIds(mode: string): string[] {
  return MODES[mode]?.ids ?? [mode];
}

export function modeLabel(mode: string): string {
  return modeIds(mode).map(text).join(' + ');
}

export function modeIcon(mode: string): string {
  return MODES[mode]?.icon ?? 'move';
}

export function modeDesc(mode: string): string {
  return modeIds(mode)
    .map((id) => text(`${id}-desc`))
    .join(' ');
}

export const BUILTIN_CATEGORIES = [
  'work', 'game', 'dev', 'music', 'movie', 'video', 'photo', 'cad', 'utility', 'system',
] as const;

export function isCustomCategory(id: string): boolean {
  return /^u\d+$/.test(id);
}

export function categoryIds(): string[] {
  return [...BUILTIN_CATEGORIES, ...appState.rules.custom.map((c) => c.id)];
}

export function categoryName(id: string): string {
  if (isCustomCategory(id)) return appState.rules.custom.find((c) => c.id === id)?.name ?? id;
  return text(`cat-${id}`);
}
