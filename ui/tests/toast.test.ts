// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { showError, showToast } from '../src/common/toast';
import { appState, type AppInfo } from '../src/common/state';

const toast = () => document.getElementById('toast')!;

beforeEach(() => {
  vi.useFakeTimers();
  document.body.innerHTML = '<dialog id="dlg"></dialog><div id="toast" class="toast" hidden></div>';
  appState.info = { locale: 'en', texts: { 'err-generic': 'Failed.' } } as unknown as AppInfo;
});

afterEach(() => vi.useRealTimers());

describe('toast', () => {
  it.each([
    [undefined, 6000],
    [{ label: 'Undo', run: () => {} }, 12000],
  ])('with action %o stays %d ms', (action, ms) => {
    showToast('Saved', action);
    vi.advanceTimersByTime(ms - 1);
    expect(toast().hidden).toBe(false);
    vi.advanceTimersByTime(1);
    expect(toast().hidden).toBe(true);
  });

  it('waits while it has focus, and hides a while after it loses it', () => {
    document.body.insertAdjacentHTML('beforeend', '<button id="elsewhere"></button>');
    showToast('Done', { label: 'Undo', run: () => {} });
    toast().querySelector('button')!.focus();
    vi.advanceTimersByTime(30000);
    expect(toast().hidden).toBe(false);
    document.getElementById('elsewhere')!.focus();
    vi.advanceTimersByTime(11999);
    expect(toast().hidden).toBe(false);
    vi.advanceTimersByTime(1);
    expect(toast().hidden).toBe(true);
  });

  it('replaces the message and the timer of the toast before it', () => {
    showToast('first');
    vi.advanceTimersByTime(5000);
    showToast('second');
    vi.advanceTimersByTime(5000);
    expect(toast().hidden).toBe(false);
    expect(toast().textContent).toBe('second');
    vi.advanceTimersByTime(1000);
    expect(toast().hidden).toBe(true);
  });

  it('runs the action once and hides', () => {
    const run = vi.fn();
    showToast('Moved', { label: 'Undo', run });
    toast().querySelector('button')!.click();
    expect(run).toHaveBeenCalledTimes(1);
    expect(toast().hidden).toBe(true);
  });

  it('shows errors through their catalogue text, escaped', () => {
    showError({ code: 'unknown', detail: '<b>x</b>' });
    expect(toast().textContent).toBe('Failed. (<b>x</b>)');
    expect(toast().querySelector('b')).toBeNull();
  });
});
