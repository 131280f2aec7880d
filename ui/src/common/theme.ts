// Light, dark or the system's theme.
import { getPref, PREF, setPref } from './prefs';
import { invoke } from '../port';

export type ThemeChoice = 'system' | 'light' | 'dark';

export function readTheme(stored: string | null): ThemeChoice {
  return stored === 'light' || stored === 'dark' ? stored : 'system';
}

export function storedTheme(): ThemeChoice {
  return readTheme(getPref(PREF.theme));
}

export function applyTheme(choice: ThemeChoice): void {
  const root = document.documentElement;
  if (choice === 'system') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', choice);
  document.querySelectorAll<HTMLButtonElement>('#themeSeg button[data-theme]').forEach((b) => {
    b.setAttribute('aria-pressed', String(b.dataset.theme === choice));
  });
  // The window frame follows; a shell without the command keeps its own.
  invoke('window_theme', { theme: choice === 'system' ? null : choice }).catch(() => {});
}

export function wireTheme(): void {
  document.getElementById('themeSeg')?.addEventListener('click', (e) => {
    const btn = (e.target as Element).closest<HTMLButtonElement>('button[data-theme]');
    if (!btn) return;
    const choice = readTheme(btn.dataset.theme ?? null);
    setPref(PREF.theme, choice === 'system' ? null : choice);
    applyTheme(choice);
  });
}
