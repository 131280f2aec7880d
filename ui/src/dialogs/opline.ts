// Plan views as previews answer them, and the line that shows one operation.
import { escapeHtml } from '../common/format';
import { icon } from '../common/icons';
import { modeIcon, modeLabel, text } from '../common/text';

export interface OpView {
  index: number;
  kind: 'relocate' | 'rename' | 'replace_with_link';
  mode: string | null;
  src: string;
  dst: string;
  bytes: number;
}

export interface CheckIssue {
  op_index: number;
  kind: string;
  path: string;
  apps?: string[];
}

export interface PlanView {
  plan: { plan_id: string; summary: string; ops: unknown[] };
  ops: OpView[];
  issues: CheckIssue[];
  total_bytes: number;
}

function what(op: OpView): [string, string] {
  if (op.kind === 'rename') return ['rename', text('act-rename')];
  if (op.kind === 'replace_with_link') return ['link', text('op-replace-link')];
  const mode = op.mode ?? 'move';
  return [modeIcon(mode), modeLabel(mode)];
}

/** What the operation does, then its source and destination. */
export function opLine(op: OpView): string {
  const [ic, label] = what(op);
  return (
    `<span class="op-what">${icon(ic)}${escapeHtml(label)}</span>` +
    `<span class="op-path"><code title="${escapeHtml(op.src)}">${escapeHtml(op.src)}</code>` +
    `<code title="${escapeHtml(op.dst)}">→ ${escapeHtml(op.dst)}</code></span>`
  );
}
