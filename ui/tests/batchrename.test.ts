// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { localOffsetMinutes, openBatchRename, WORK_PRESET_KEY, type RenamePreview } from '../src/dialogs/batchrename';
import { wireDialog } from '../src/common/dialog';
import type { OpView } from '../src/dialogs/opline';
import { bindPort, type Port } from '../src/port';
import { appState } from '../src/common/state';

type Reply = (args: Record<string, unknown>) => Promise<unknown>;
let reply: Reply;
let calls: Record<string, unknown>[];
let aiReply: Reply;
let aiCalls: Record<string, unknown>[];

const port: Port = {
  invoke: (cmd, args = {}) => {
    if (cmd === 'rename_ai') {
      aiCalls.push(args);
      return aiReply(args);
    }
    if (cmd !== 'rename_preview') return Promise.reject({ code: 'err-generic', detail: cmd });
    calls.push(args);
    return reply(args);
  },
  listen: async () => () => {},
  fileUrl: (p) => p,
};

const texts: Record<string, string> = {
  'act-batch-rename': 'Rename files',
  'rename-summary': '{ $changed } to rename · { $unchanged } unchanged',
  'rename-missing-field': 'No value found for { $field } in the rule.',
  'rename-preset-example': 'Example: { $example }',
  'rename-preset-popular': 'Popular conventions',
  'rename-preset-custom': 'Custom rule',
  'rename-preset-iso-date': 'Date first',
  'rename-preset-version-status': 'Subject, version, status',
  'rename-ai-note': 'AI fills {ai:name}.',
  'rename-ai-working': 'The AI is reading…',
  'rename-ai-done': 'The AI filled in values for { $count } files.',
  'rename-ai-qiv': 'The judgment model cannot write names.',
  'scan-failed': 'This folder cannot be opened.',
  'scan-running': 'Reading…',
  'act-rename': 'Rename',
  'plan-title': 'Review the plan',
};

const PRESETS = [
  { id: 'iso-date', template: '{date:yyyyMMdd}_{subject?}.{ext}', example: '20160104_Notes.docx', source: 'Harvard' },
  { id: 'version-status', template: '{subject?} v{ver}.{ver_minor} {status?}.{ext}', example: 'Minutes v2.0 FINAL.docx', source: 'Sussex' },
];

function ops(n: number): OpView[] {
  return Array.from({ length: n }, (_, i) => ({ index: i, kind: 'rename', mode: null, src: `/w/f${i}.txt`, dst: `/w/g${i}.txt`, bytes: 0 }));
}

function answer(extra: Partial<RenamePreview> = {}, count = 3): RenamePreview {
  const list = ops(count);
  return {
    preview: count ? { plan: { plan_id: 'pln_1', summary: '', ops: list }, ops: list, issues: [], total_bytes: 0 } : null,
    template: '{date:yyyyMMdd}_{subject?}.{ext}',
    unchanged: 2,
    problems: [{ name: 'scan.pdf', code: 'rename-missing-field', field: 'date', value: null }],
    presets: [],
    preset: null,
    ...extra,
  };
}

const page = readFileSync(join(__dirname, '..', 'index.html'), 'utf8');
const body = page.slice(page.indexOf('<body'), page.lastIndexOf('</body>')).replace(/^<body[^>]*>/, '');
const settle = () => new Promise((r) => setTimeout(r, 0));
const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

beforeEach(() => {
  document.body.innerHTML = body;
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute('open');
    this.dispatchEvent(new Event('close'));
  };
  wireDialog();
  window.localStorage.clear();
  calls = [];
  aiCalls = [];
  reply = async () => answer();
  aiReply = async () => ({});
  bindPort(port);
  appState.info = { version: '1', device_name: '', downloads: null, platform: 'linux', locale: 'en', locales: [], texts, mpv: false, data_dir: '' };
});

describe('batch rename dialog', () => {
  it('a non-work folder previews once on opening with no rule and no preset, then shows the reply', async () => {
    openBatchRename({ path: '/w' }, 'photo');
    expect($('brOut').textContent).toBe('Reading…');
    expect($<HTMLButtonElement>('brPlan').disabled).toBe(true);
    await settle();
    expect(calls).toEqual([{ folder: '/w', category: 'photo', template: null, preset: null, utcOffset: localOffsetMinutes(), aiValues: null }]);
    expect($('brPreset')).toBeNull();
    expect($<HTMLInputElement>('brTpl').value).toBe('{date:yyyyMMdd}_{subject?}.{ext}');
    const lines = [...$('brOut').querySelectorAll('.check')];
    expect(lines.map((l) => [l.className, l.textContent])).toEqual([
      ['check ok', '3 to rename · 2 unchanged'],
      ['check bad', 'scan.pdf No value found for {date} in the rule.'],
    ]);
    expect($('brOut').querySelectorAll('.ops li')).toHaveLength(3);
    expect($<HTMLButtonElement>('brPlan').disabled).toBe(false);
  });

  it('lists only the first five of twelve operations and still allows the plan; none disables it', async () => {
    reply = async () => answer({}, 12);
    openBatchRename({ path: '/w' }, 'music');
    await settle();
    const items = [...$('brOut').querySelectorAll('.ops li')];
    expect(items).toHaveLength(5);
    expect(items[0].querySelector('.op-path code')?.textContent).toBe('/w/f0.txt');
    expect(items[4].textContent).toContain('→ /w/g4.txt');
    expect($('brOut').querySelector('.check')?.textContent).toBe('12 to rename · 2 unchanged');
    expect($<HTMLButtonElement>('brPlan').disabled).toBe(false);

    reply = async () => answer({ problems: [] }, 0);
    $('brPreview').click();
    await settle();
    expect($('brOut').querySelector('.check')?.className).toBe('check');
    expect($('brOut').querySelector('.ops')).toBeNull();
    expect($<HTMLButtonElement>('brPlan').disabled).toBe(true);
  });

  it('the plan button hands the whole preview to the plan review', async () => {
    reply = async () => answer({}, 12);
    openBatchRename({ path: '/w' }, 'music');
    await settle();
    $('brPlan').click();
    expect($('dlg').querySelector('header h3')?.textContent).toBe('Review the plan');
    expect($('dlg').querySelector('.ai-text')).toBeNull();
    const items = [...$('dlg').querySelectorAll('.plan-review > li')];
    expect(items).toHaveLength(12);
    expect(items[11].textContent).toContain('→ /w/g11.txt');
    expect($<HTMLButtonElement>('planRun').disabled).toBe(false);
  });

  it('a failed preview shows the error inside the dialog', async () => {
    reply = async () => Promise.reject({ code: 'scan-failed', detail: 'No such file or directory' });
    openBatchRename({ path: '/gone' }, 'movie');
    await settle();
    expect($('brOut').querySelector('.check.bad')?.textContent).toBe('This folder cannot be opened. (No such file or directory)');
    expect($<HTMLButtonElement>('brPlan').disabled).toBe(true);
  });

  it('the AI block shows only for {ai: rules; its values go with the rule they were asked for', async () => {
    openBatchRename({ path: '/w' }, 'photo');
    await settle();
    expect($('brAi').hidden).toBe(true);
    const tpl = $<HTMLInputElement>('brTpl');
    tpl.value = ' {ai:subject}_{seq:2}.{ext} ';
    tpl.dispatchEvent(new Event('input'));
    expect($('brAi').hidden).toBe(false);

    const values = { 'a.jpg': { subject: 'Beach' }, 'b.jpg': { subject: 'Cat' } };
    let give: (v: unknown) => void = () => {};
    aiReply = () => new Promise((r) => (give = r));
    const go = $<HTMLButtonElement>('brAiGo');
    go.click();
    expect(go.disabled).toBe(true);
    expect($('brAiNote').textContent).toBe('The AI is reading…');
    expect(aiCalls).toEqual([{ folder: '/w', template: '{ai:subject}_{seq:2}.{ext}', lang: 'en' }]);
    give(values);
    await settle();
    expect(go.disabled).toBe(false);
    expect($('brAiNote').textContent).toBe('The AI filled in values for 2 files.');
    expect(calls.at(-1)).toMatchObject({ template: ' {ai:subject}_{seq:2}.{ext} ', aiValues: values });

    // Same rule, other spacing: the values still belong to it.
    tpl.value = '{ai:subject}_{seq:2}.{ext}';
    $('brPreview').click();
    await settle();
    expect(calls.at(-1)).toMatchObject({ aiValues: values });

    tpl.value = '{ai:subject}_{seq:3}.{ext}';
    tpl.dispatchEvent(new Event('input'));
    $('brPreview').click();
    await settle();
    expect(calls.at(-1)).toMatchObject({ template: '{ai:subject}_{seq:3}.{ext}', aiValues: null });

    tpl.value = '{name}.{ext}';
    tpl.dispatchEvent(new Event('input'));
    expect($('brAi').hidden).toBe(true);
  });

  it('a failed AI fill shows its error in the note, sends no preview and frees the button', async () => {
    openBatchRename({ path: '/w' }, 'photo');
    await settle();
    const tpl = $<HTMLInputElement>('brTpl');
    tpl.value = '{ai:subject}.{ext}';
    tpl.dispatchEvent(new Event('input'));
    const before = calls.length;
    aiReply = async () => Promise.reject({ code: 'rename-ai-qiv', detail: null });
    $('brAiGo').click();
    await settle();
    expect($('brAiNote').textContent).toBe('The judgment model cannot write names.');
    expect($<HTMLButtonElement>('brAiGo').disabled).toBe(false);
    expect(calls).toHaveLength(before);
  });

  it('Enter and the preview button send the typed rule as typed', async () => {
    openBatchRename({ path: '/w' }, 'photo');
    await settle();
    const tpl = $<HTMLInputElement>('brTpl');
    tpl.value = ' {name}_x.{ext} ';
    tpl.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    await settle();
    expect(calls[1].template).toBe(' {name}_x.{ext} ');
    tpl.value = '   ';
    $('brPreview').click();
    await settle();
    expect(calls[2].template).toBeNull();
  });
});

describe('work presets', () => {
  const work = (preset: string | null) => answer({ presets: PRESETS, preset });

  it('starts from the kept preset, fills the choice once and shows its example', async () => {
    window.localStorage.setItem(WORK_PRESET_KEY, 'version-status');
    reply = async (args) => work((args.preset as string) ?? null);
    openBatchRename({ path: '/w' }, 'work');
    await settle();
    expect(calls[0].preset).toBe('version-status');
    const select = $<HTMLSelectElement>('brPreset');
    expect([...select.options].map((o) => [o.value, o.textContent])).toEqual([
      ['iso-date', 'Date first · Popular conventions'],
      ['version-status', 'Subject, version, status'],
      ['', 'Custom rule'],
    ]);
    expect(select.value).toBe('version-status');
    expect($('brPresetEx').textContent).toBe('Example: Minutes v2.0 FINAL.docx');
    expect($('brPresetEx').title).toBe('Sussex');
  });

  it('choosing a preset keeps it, puts its rule in and previews; custom only focuses the rule', async () => {
    reply = async () => work(null);
    openBatchRename({ path: '/w' }, 'work');
    await settle();
    const select = $<HTMLSelectElement>('brPreset');
    expect(select.value).toBe('');
    expect($('brPresetEx').textContent).toBe('');
    select.value = 'iso-date';
    select.dispatchEvent(new Event('change'));
    expect(window.localStorage.getItem(WORK_PRESET_KEY)).toBe('iso-date');
    expect($<HTMLInputElement>('brTpl').value).toBe(PRESETS[0].template);
    await settle();
    expect(calls[1]).toMatchObject({ preset: 'iso-date', template: PRESETS[0].template });
    expect(select.options).toHaveLength(3);

    select.value = '';
    select.dispatchEvent(new Event('change'));
    expect(document.activeElement).toBe($('brTpl'));
    expect(calls).toHaveLength(2);
  });

  it('typing a preset rule shows that preset; the preset sent changes only through the choice', async () => {
    window.localStorage.setItem(WORK_PRESET_KEY, 'iso-date');
    reply = async () => work('iso-date');
    openBatchRename({ path: '/w' }, 'work');
    await settle();
    const tpl = $<HTMLInputElement>('brTpl');
    const select = $<HTMLSelectElement>('brPreset');
    tpl.value = `  ${PRESETS[1].template} `;
    tpl.dispatchEvent(new Event('input'));
    expect(select.value).toBe('version-status');
    tpl.value = '{name}.{ext}';
    tpl.dispatchEvent(new Event('input'));
    expect(select.value).toBe('');
    $('brPreview').click();
    await settle();
    expect(calls[1].preset).toBe('iso-date');
  });
});
