// Stored preferences. Storage that throws (disabled, full, sandboxed) reads as
// absent and ignores writes.
export const PREF = {
  lang: 'zelto.lang',
  theme: 'zelto.theme',
  fast: 'zelto.fast',
} as const;

export function getPref(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function setPref(key: string, value: string | null): void {
  try {
    if (value === null) window.localStorage.removeItem(key);
    else window.localStorage.setItem(key, value);
  } catch {
    // A write that fails only loses the preference.
  }
}
