// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { bindPort, type Port } from '../src/port';
import { folderKey, openClueFix, openFolderFix, openRulesEditor, splitKeywords, withClue, withFolder } from '../src/dialogs/rules';
import { appState, type AppInfo, type Rules } from '../src/common/state';

let stored: Rules;
let readFails: boolean;
let saves: Rules[];

const port: Port = {
  invoke: async (cmd, args = {}) => {
    if (cmd === 'rules_get') {
      if (readFails) throw { code: 'err-generic', detail: 'unreadable' };
      return structuredClone(stored);
    }
    if (cmd === 'rules_save') {
      saves.push(structuredClone(args.rules as Rules));
      stored = structuredClone(args.rules as Rules);
      return structuredClone(stored);
    }
    throw { code: 'err-generic', detail: cmd };
  },
  listen: async () => () => {},
  fileUrl: (p) => p,
};

const $ = <T extends HTMLElement>(sel: string) => document.querySelector<T>(sel)!;
const empty = (): Rules => ({ custom: [], folders: [], clues: [] });
const twelve = (): Rules => ({ ...empty(), custom: Array.from({ length: 12 }, (_, i) => ({ id: `u${i + 1}`, name: `c${i}`, keywords: [] })) });

function choose(select: string, value: string): void {
  const s = $<HTMLSelectElement>(select);
  s.value = value;
  s.dispatchEvent(new Event('change', { bubbles: true }));
}

beforeEach(() => {
  document.body.innerHTML = '<dialog id="dlg"></dialog><div id="toast" class="toast" hidden></div>';
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute('open');
  };
  appState.info = { locale: 'en', platform: 'linux', texts: {} } as unknown as AppInfo;
  appState.scan = null;
  stored = empty();
  readFails = false;
  saves = [];
  bindPort(port);
});

describe('rule edits', () => {
  it('splits keywords at the three commas and drops empty pieces', () => {
    expect(splitKeywords('a, b，c、')).toEqual(['a', 'b', 'c']);
  });

  it('replaces a clue that differs only by blanks and case', () => {
    const once = withClue(empty(), '  Steam ', 'game');
    expect(withClue(once, 'steam', null).clues).toEqual([{ token: 'steam', category: null }]);
  });

  it('matches folder rules by the key of the platform', () => {
    const cases: [string, string, string, boolean][] = [
      ['linux', '/d/Games/', '/d/Games', true],
      ['linux', '/d/Games', '/d/games', false],
      ['linux', '/d/a\\b', '/d/a/b', false],
      ['windows', 'c:/d/Games/', 'C:\\D\\games', true],
    ];
    for (const [platform, a, b, same] of cases) expect(folderKey(a, platform) === folderKey(b, platform)).toBe(same);
    const r = withFolder(withFolder(empty(), '/d/Games/', 'game'), '/d/Games', 'work');
    expect(r.folders).toEqual([{ path: '/d/Games', category: 'work' }]);
    expect(withFolder(r, '/d/Games').folders).toEqual([]);
  });
});

describe('rule dialogs', () => {
  it('saves keywords typed in the editor as three', async () => {
    stored = { ...empty(), custom: [{ id: 'u1', name: 'Tax', keywords: [] }] };
    await openRulesEditor();
    const kw = $<HTMLInputElement>('[data-kw="u1"]');
    kw.value = 'a, b，c、';
    kw.dispatchEvent(new Event('input', { bubbles: true }));
    $('#rulesSave').click();
    await new Promise((r) => setTimeout(r, 0));
    expect(saves[0].custom[0].keywords).toEqual(['a', 'b', 'c']);
  });

  it('at twelve categories offers no add and a new one in a fix toasts', async () => {
    stored = twelve();
    await openRulesEditor();
    expect(document.getElementById('rulesAdd')).toBeNull();
    await openFolderFix('/d/x', 'x', 'work');
    choose('#folderTo', '__new');
    $<HTMLInputElement>('#folderNew').value = 'More';
    $('#folderSave').click();
    expect($('#toast').textContent).toBe('rules-too-many');
    expect(saves).toEqual([]);
  });

  it('fixing a chip twice keeps one clue, and automatic drops the folder rule', async () => {
    await openClueFix('Steam', 'game');
    choose('#clueTo', 'work');
    $('#clueSave').click();
    await new Promise((r) => setTimeout(r, 0));
    await openClueFix(' steam', 'work');
    $('#clueSave').click();  // "__none": ignore it
    await new Promise((r) => setTimeout(r, 0));
    expect(stored.clues).toEqual([{ token: 'steam', category: null }]);

    stored.folders = [{ path: '/d/x', category: 'game' }];
    await openFolderFix('/d/x', 'x', 'game');
    choose('#folderTo', '__auto');
    $('#folderSave').click();
    await new Promise((r) => setTimeout(r, 0));
    expect(stored.folders).toEqual([]);
  });

  it('opens nothing and saves nothing when the rules cannot be read', async () => {
    stored = { ...empty(), clues: [{ token: 'keep', category: 'work' }] };
    readFails = true;
    await openClueFix('x', 'work');
    expect(document.getElementById('clueSave')).toBeNull();
    expect(saves).toEqual([]);
  });
});
