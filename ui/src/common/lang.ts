// Language switching and the language menu.
import { flagSvg } from './flags';
import { escapeHtml } from './format';
import { invoke } from '../port';
import { getPref, PREF, setPref } from './prefs';
import { screens } from './screens';
import { appState, type AppInfo } from './state';
import { text } from './text';
import { showError } from './toast';

// Shown after the version in the footer.
export const MAKER_SITE = 'zelto.app';

let request = 0;

function $(id: string): HTMLElement | null {
  return document.getElementById(id);
}

export async function setLanguage(lang?: string | null): Promise<void> {
  const wanted = lang || getPref(PREF.lang) || navigator.language || '';
  const mine = ++request;
  const info = await invoke<AppInfo>('app_info', { lang: wanted });
  // A newer choice was made while this one was on its way.
  if (mine !== request) return;
  appState.info = info;
  applyTexts();
  screens.onLanguage.forEach((refresh) => refresh());
}

export function applyTexts(root: ParentNode = document): void {
  const info = appState.info;
  if (!info) return;
  document.documentElement.lang = info.locale;
  const title = text('app-title');
  document.title = title;
  root.querySelectorAll<HTMLElement>('.brand-en').forEach((el) => {
    el.hidden = title.toLowerCase() === 'zelto';
  });
  root.querySelectorAll<HTMLElement>('[data-t]').forEach((el) => {
    el.textContent = text(el.dataset.t!);
  });
  root.querySelectorAll<HTMLElement>('[data-t-aria]').forEach((el) => {
    el.setAttribute('aria-label', text(el.dataset.tAria!));
  });
  root.querySelectorAll<HTMLElement>('[data-t-ph]').forEach((el) => {
    el.setAttribute('placeholder', text(el.dataset.tPh!));
  });
  $('workPickBtn')?.setAttribute('title', text('reloc-choose'));
  root.querySelectorAll<HTMLElement>('#themeSeg button[data-theme]').forEach((b) => {
    const label = text(`theme-${b.dataset.theme}`);
    b.title = label;
    b.setAttribute('aria-label', label);
  });
  const version = $('version');
  if (version) version.textContent = `v${info.version} · ${MAKER_SITE}`;
  const flag = $('langFlag');
  if (flag) flag.innerHTML = flagSvg(info.locale);
  const code = $('langCode');
  if (code) code.textContent = info.locale.toUpperCase();
  // The button's name starts with what it shows, so speech input can say it.
  $('langBtn')?.setAttribute('aria-label', `${info.locale.toUpperCase()} ${text('nav-language')}`);
  renderMenu();
}

function renderMenu(): void {
  const menu = $('langMenu');
  const info = appState.info;
  if (!menu || !info) return;
  menu.innerHTML = info.locales
    .map(([code, name]) => {
      const c = escapeHtml(code);
      return (
        `<li role="option" tabindex="-1" data-code="${c}" aria-selected="${code === info.locale}">` +
        `${flagSvg(code)}<span class="lang-name">${escapeHtml(name)}</span>` +
        `<span class="lang-code">${escapeHtml(code.toUpperCase())}</span>` +
        '<span class="lang-check" aria-hidden="true">✓</span></li>'
      );
    })
    .join('');
}

function options(): HTMLElement[] {
  return [...($('langMenu')?.querySelectorAll<HTMLElement>('[role="option"]') ?? [])];
}

export function openMenu(): void {
  const menu = $('langMenu');
  const btn = $('langBtn');
  if (!menu || !btn) return;
  menu.hidden = false;
  btn.setAttribute('aria-expanded', 'true');
  const all = options();
  (all.find((o) => o.getAttribute('aria-selected') === 'true') ?? all[0])?.focus();
}

export function closeMenu(refocus = false): void {
  const menu = $('langMenu');
  const btn = $('langBtn');
  if (!menu || !btn) return;
  menu.hidden = true;
  btn.setAttribute('aria-expanded', 'false');
  if (refocus) btn.focus();
}

function choose(code: string): void {
  closeMenu(true);
  setPref(PREF.lang, code);
  setLanguage(code).catch(showError);
}

export function wireLanguageMenu(): void {
  const btn = $('langBtn');
  const menu = $('langMenu');
  const box = $('langBox');
  if (!btn || !menu || !box) return;
  btn.addEventListener('click', () => (menu.hidden ? openMenu() : closeMenu()));
  menu.addEventListener('click', (e) => {
    const opt = (e.target as Element).closest<HTMLElement>('[role="option"]');
    if (opt?.dataset.code) choose(opt.dataset.code);
  });
  menu.addEventListener('keydown', (e) => {
    const all = options();
    const at = all.indexOf(document.activeElement as HTMLElement);
    const move = (i: number) => all[(i + all.length) % all.length]?.focus();
    switch (e.key) {
      case 'ArrowDown':
        move(at + 1);
        break;
      case 'ArrowUp':
        move(at < 0 ? -1 : at - 1);
        break;
      case 'Home':
        move(0);
        break;
      case 'End':
        move(all.length - 1);
        break;
      case 'Enter':
      case ' ':
        if (at >= 0 && all[at].dataset.code) choose(all[at].dataset.code!);
        break;
      case 'Escape':
      case 'Tab':
        closeMenu(true);
        break;
      default:
        return;
    }
    e.preventDefault();
  });
  document.addEventListener('click', (e) => {
    if (!menu.hidden && !box.contains(e.target as Node)) closeMenu();
  });
}
