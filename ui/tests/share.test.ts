// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { checkPost, methodOrder } from '../src/preview/previewshare';
import { isDriveRoot, nicknameOk } from '../src/dialogs/share';

type Calls = [string, Record<string, unknown>][];

const meta = {
  nickname_suggestion: 'Swift_Otter',
  contact_methods: [
    { id: 'telegram', label: 'Telegram', input_kind: 'handle', example: '@username' },
    { id: 'signal', label: 'Signal', input_kind: 'handle', example: 'name.01' },
    { id: 'email', label: 'Email', input_kind: 'email', example: 'name@example.com' },
    { id: 'discord', label: 'Discord', input_kind: 'handle', example: 'username' },
    { id: 'messenger', label: 'Messenger', input_kind: 'url', example: 'm.me/username' },
  ],
  base: 'live',
  my_posts: [],
};
const post = (id: string, title: string) => ({
  id, kind: 'want', nickname: 'Kim_01', lang: 'en', title, note: '', tags: [], category: null,
  folder: null, contacts: [], created_at: 1_700_000_000, url: `https://x/s/${id}`,
});

// A fresh dialog module (its state lives for the page) bound to a port of `answer`.
async function dialog(answer: (cmd: string, args: Record<string, unknown>) => unknown) {
  vi.resetModules();
  const calls: Calls = [];
  const portMod = await import('../src/port');
  const stateMod = await import('../src/common/state');
  stateMod.appState.info = { locale: 'en', texts: {}, locales: [['en', 'English']] } as never;
  portMod.bindPort({
    invoke: async (cmd, args = {}) => {
      calls.push([cmd, args]);
      return answer(cmd, args);
    },
    listen: async () => () => {},
    fileUrl: (p) => p,
  });
  localStorage.clear();
  return { share: await import('../src/dialogs/share'), calls };
}

const $ = (sel: string) => document.querySelector<HTMLElement>(sel);
const settle = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  document.body.innerHTML = '<dialog id="dlg"></dialog><div id="toast" class="toast" hidden></div>';
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
});
afterEach(() => vi.useRealTimers());

describe('exchange rules', () => {
  it.each([
    ['ab', false],
    ['a_b', true],
    ['1abc', false],
    ['Kim-01', true],
    ['a'.repeat(24), true],
    ['a'.repeat(25), false],
    ['Kimé', false],
  ])('nickname %s: %s', (nick, ok) => expect(nicknameOk(nick)).toBe(ok));

  it.each([
    ['C:\\', true],
    ['d:', true],
    ['/', true],
    ['/home', false],
    ['C:\\Games', false],
  ])('drive root %s: %s', (path, root) => expect(isDriveRoot(path)).toBe(root));

  it('offers telegram, signal, the language four, then the rest', () => {
    expect(methodOrder('de').slice(0, 6)).toEqual(['telegram', 'signal', 'threema', 'email', 'whats_app', 'matrix']);
    expect(methodOrder('xx')).toEqual(methodOrder('ko'));
    expect(new Set(methodOrder('en')).size).toBe(13);
  });

  const ok = { kind: 'want', nickname: 'Kim_01', title: 'T', contacts: [{ method: 'email', value: 'kim@example.com' }] };
  it.each([
    [{ ...ok, nickname: ' ab ' }, 'nickname:format'],
    [{ ...ok, title: '  ' }, 'title:empty'],
    [{ ...ok, title: 'x'.repeat(81) }, 'title:too_long'],
    [{ ...ok, contacts: [{ method: 'email', value: ' ' }] }, 'contacts:required'],
    [{ ...ok, contacts: [{ method: 'email', value: '' }, { method: 'telegram', value: 'http://t.me/x' }] }, 'contacts.1:url_scheme'],
    [{ ...ok, contacts: [{ method: 'discord', value: 'https://www.evil.example/x' }] }, 'contacts.0:url_domain'],
    [{ ...ok, contacts: [{ method: 'google_chat', value: 'kim@host' }] }, 'contacts.0:format'],
    [{ ...ok, kind: 'offer' }, 'folder:required'],
    [{ ...ok, contacts: [{ method: 'discord', value: 'https://www.discord.gg/x' }] }, null],
  ])('simulated check %#', (input, result) => expect(checkPost(input)).toBe(result));
});

describe('exchange dialog', () => {
  it('three fast changes of the search send one list request', async () => {
    const { share, calls } = await dialog((cmd) => (cmd === 'share_meta' ? meta : { items: [], next: null }));
    await share.openShare('browse');
    await settle();
    vi.useFakeTimers();
    const q = $('#shQ') as HTMLInputElement;
    for (const v of ['m', 'ma', 'map']) {
      q.value = v;
      q.dispatchEvent(new Event('input'));
      vi.advanceTimersByTime(100);
    }
    const before = calls.filter(([c]) => c === 'share_list').length;
    vi.advanceTimersByTime(share.SEARCH_DELAY_MS);
    const lists = calls.filter(([c]) => c === 'share_list');
    expect(lists.length - before).toBe(1);
    expect((lists.at(-1)![1].query as { q: string }).q).toBe('map');
  });

  it('drops the reply of an older load', async () => {
    let release: (v: unknown) => void = () => {};
    let n = 0;
    const { share } = await dialog((cmd) => {
      if (cmd === 'share_meta') return meta;
      n += 1;
      if (n === 1) return new Promise((r) => (release = r));
      return { items: [post('d-new', 'new')], next: null };
    });
    await share.openShare('browse');
    const q = $('#shQ') as HTMLInputElement;
    q.value = 'x';
    q.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    await settle();
    release({ items: [post('d-old', 'old')], next: null });
    await settle();
    const ids = [...document.querySelectorAll<HTMLElement>('.sh-item')].map((b) => b.dataset.id);
    expect(ids).toEqual(['d-new']);
  });

  it('contact rows: four hide the add button, one cannot be removed', async () => {
    const { share } = await dialog((cmd) => (cmd === 'share_meta' ? meta : { items: [], next: null }));
    await share.openShare('post');
    expect(document.querySelectorAll('[data-cv]').length).toBe(1);
    expect(($('[data-cx="0"]') as HTMLButtonElement).disabled).toBe(true);
    for (let i = 0; i < 3; i += 1) $('#shAddContact')!.click();
    const methods = [...document.querySelectorAll<HTMLSelectElement>('[data-cm]')].map((s) => s.value);
    expect(methods).toEqual(['telegram', 'signal', 'email', 'discord']);
    expect($('#shAddContact')).toBeNull();
  });

  it('a want posts without a list; kept false still opens mine and warns', async () => {
    const { share, calls } = await dialog((cmd) => {
      if (cmd === 'share_meta') return meta;
      if (cmd === 'share_post') return { id: 'd-1', url: 'https://x/s/d-1', kept: false };
      return { items: [], next: null };
    });
    await share.openShare('post');
    $('#shFormKind [data-fkind="want"]')!.click();
    const set = (sel: string, v: string) => {
      const el = $(sel) as HTMLInputElement;
      el.value = v;
      el.dispatchEvent(new Event('input'));
    };
    set('#shTitle', 'Old maps');
    set('[data-cv="0"]', '@kim');
    const agree = $('#shAgree') as HTMLInputElement;
    agree.checked = true;
    agree.dispatchEvent(new Event('change'));
    expect(($('#shSubmit') as HTMLButtonElement).disabled).toBe(false);
    $('#shSubmit')!.click();
    await settle();
    await settle();
    const sent = calls.find(([c]) => c === 'share_post')![1].input as Record<string, unknown>;
    expect(sent.folder).toBeNull();
    expect($('.sh-tab.on')!.dataset.tab).toBe('mine');
    expect($('#toast')!.hidden).toBe(false);
    expect(localStorage.getItem('zelto.share.nick')).toBe('Swift_Otter');
    expect(JSON.parse(localStorage.getItem('zelto.share.contacts')!)).toEqual([{ method: 'telegram', value: '@kim' }]);
  });

  it('a collection that left out refused names says which', async () => {
    const list = {
      name: 'Odd', files: [{ path: 'one.txt', bytes: 1 }], file_count: 1, total_bytes: 1,
      truncated: false, skipped: 2, left_out: ['a:b.txt', 'c\\d.txt'],
    };
    const { share } = await dialog((cmd) => {
      if (cmd === 'share_meta') return meta;
      if (cmd === 'share_collect') return list;
      return { items: [], next: null };
    });
    const { appState } = await import('../src/common/state');
    appState.info!.texts = { 'share-left-out': 'Left out: { $names }', 'share-skipped': 'unreadable' };
    await share.openShare('post', '/home/me/Odd', true);
    await settle();
    if (!$('#shLeftOut')) {
      $('#shCollect')?.click();
      await settle();
      await settle();
    }
    expect($('#shLeftOut')!.textContent).toBe('Left out: a:b.txt, c\\d.txt');
    // Every skipped entry is one of those named: nothing claims an unreadable file.
    expect($('#shCollectPart')!.textContent).not.toContain('unreadable');
  });
});
