// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setLanguage } from '../src/common/lang';
import { bindPort } from '../src/port';
import { getPref, setPref } from '../src/common/prefs';
import { appState } from '../src/common/state';
import { readTheme } from '../src/common/theme';

const TEXTS: Record<string, Record<string, string>> = {
  en: { 'app-title': 'Zelto', 'hero-title': 'Map your disk', 'pick-folder': 'Folder', 'nav-language': 'Language', 'theme-dark': 'Dark' },
  ko: { 'app-title': '젤토', 'hero-title': '디스크 지도', 'pick-folder': '폴더', 'nav-language': '언어', 'theme-dark': '어둡게' },
};

function fakeBackEnd(delays: Record<string, number>) {
  const asked: unknown[] = [];
  bindPort({
    invoke: (cmd, args = {}) => {
      asked.push([cmd, args]);
      const locale = String(args.lang) in TEXTS ? String(args.lang) : 'ko';
      const reply = { version: '1.1.0', locale, locales: [['ko', '한국어'], ['en', 'English']], texts: TEXTS[locale] };
      return new Promise((r) => setTimeout(() => r(reply), delays[locale] ?? 0));
    },
    listen: async () => () => {},
    fileUrl: (p) => p,
  });
  return asked;
}

beforeEach(() => {
  localStorage.clear();
  appState.info = null;
  document.body.innerHTML = `
    <span class="brand-en">Zelto</span><h1 data-t="hero-title"></h1>
    <input id="root" data-t-ph="pick-folder" data-t-aria="pick-folder">
    <div id="themeSeg"><button data-theme="dark"></button></div>
    <button id="langBtn" data-t-aria="nav-language"><span id="langFlag"></span><span id="langCode"></span></button>
    <ul id="langMenu" hidden></ul><p id="version"></p>`;
});

describe('setLanguage', () => {
  it('fills every text attribute from the reply', async () => {
    fakeBackEnd({});
    await setLanguage('ko');
    expect(document.documentElement.lang).toBe('ko');
    expect(document.title).toBe('젤토');
    expect(document.querySelector('h1')!.textContent).toBe('디스크 지도');
    expect(document.getElementById('root')!.getAttribute('placeholder')).toBe('폴더');
    expect(document.getElementById('root')!.getAttribute('aria-label')).toBe('폴더');
    expect(document.querySelector<HTMLElement>('.brand-en')!.hidden).toBe(false);
    expect(document.querySelector('#themeSeg button')!.getAttribute('title')).toBe('어둡게');
    expect(document.getElementById('langCode')!.textContent).toBe('KO');
    expect(document.getElementById('version')!.textContent).toMatch(/^v1\.1\.0 · /);
    expect(document.querySelectorAll('#langMenu [role="option"]')).toHaveLength(2);
    expect(document.querySelector('#langMenu [data-code="ko"]')!.getAttribute('aria-selected')).toBe('true');

    await setLanguage('en');
    expect(document.querySelector<HTMLElement>('.brand-en')!.hidden).toBe(true);
  });

  it('asks with the argument, else the stored choice, else the browser language', async () => {
    const asked = fakeBackEnd({});
    await setLanguage('en');
    setPref('zelto.lang', 'ko');
    await setLanguage(null);
    localStorage.clear();
    await setLanguage();
    expect(asked.map((a) => (a as [string, { lang: string }])[1].lang)).toEqual(['en', 'ko', navigator.language]);
  });

  it('keeps the newest choice when an older reply arrives late', async () => {
    vi.useFakeTimers();
    fakeBackEnd({ ko: 500, en: 10 });
    const slow = setLanguage('ko');
    const fast = setLanguage('en');
    await vi.advanceTimersByTimeAsync(600);
    await Promise.all([slow, fast]);
    vi.useRealTimers();
    expect(appState.info!.locale).toBe('en');
    expect(document.documentElement.lang).toBe('en');
  });
});

describe('stored preferences', () => {
  it('read as absent and ignore writes when storage throws', () => {
    const spy = vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(getPref('zelto.theme')).toBeNull();
    expect(() => setPref('zelto.theme', 'dark')).not.toThrow();
    spy.mockRestore();
  });

  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['Dark', 'system'],
    [null, 'system'],
  ])('stored theme %s reads as %s', (stored, want) => {
    expect(readTheme(stored)).toBe(want);
  });
});
