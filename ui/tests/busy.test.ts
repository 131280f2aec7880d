// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onWorkProgress, withBusy } from '../src/common/busy';
import { appState, type AppInfo } from '../src/common/state';

const overlay = () => document.getElementById('busy');
const shown = () => !!overlay() && !overlay()!.hidden;

function later<T>(ms: number, value: T): Promise<T> {
  return new Promise((r) => setTimeout(() => r(value), ms));
}

beforeEach(() => {
  vi.useFakeTimers();
  document.body.innerHTML = '<dialog id="dlg"></dialog>';
  appState.info = {
    locale: 'en',
    texts: { 'busy-run': 'Running', 'busy-count': '{ $done } of { $total }', 'busy-elapsed': '{ $secs } s' },
  } as unknown as AppInfo;
});

afterEach(async () => {
  onWorkProgress({ stage: 'end' });
  await vi.runAllTimersAsync();
  vi.useRealTimers();
});

describe('busy overlay', () => {
  it('never shows for a command that answers within 400 ms', async () => {
    const done = withBusy('plan', later(390, 'ok'));
    await vi.advanceTimersByTimeAsync(390);
    expect(await done).toBe('ok');
    await vi.advanceTimersByTimeAsync(1000);
    expect(shown()).toBe(false);
  });

  it('stays up until the last of two overlapping calls ends', async () => {
    const first = withBusy('plan', later(600, 1));
    const second = withBusy('check', later(1500, 2));
    await vi.advanceTimersByTimeAsync(450);
    expect(shown()).toBe(true);
    await vi.advanceTimersByTimeAsync(200);
    await first;
    expect(shown()).toBe(true);
    await vi.advanceTimersByTimeAsync(900);
    await second;
    expect(shown()).toBe(false);
  });

  it('hides after a failed call too', async () => {
    const failing = withBusy('run', later(800, 0).then(() => Promise.reject(new Error('boom'))));
    failing.catch(() => {});
    await vi.advanceTimersByTimeAsync(500);
    expect(shown()).toBe(true);
    await vi.advanceTimersByTimeAsync(400);
    await expect(failing).rejects.toThrow('boom');
    expect(shown()).toBe(false);
  });

  it('follows a run that no command of the page started', async () => {
    onWorkProgress({ stage: 'run', done: 3, total: 12, name: 'Old Games' });
    await vi.advanceTimersByTimeAsync(399);
    expect(shown()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(shown()).toBe(true);
    const bar = overlay()!.querySelector('.busy-bar')!;
    expect(bar.getAttribute('aria-valuenow')).toBe('25');
    expect(overlay()!.querySelector('.busy-count')!.textContent).toBe('3 of 12');
    expect(overlay()!.querySelector('.busy-name')!.textContent).toBe('Old Games');
    onWorkProgress({ stage: 'end' });
    expect(shown()).toBe(false);
  });

  it('speaks the stage once, not every counter', async () => {
    appState.info!.texts['busy-check'] = 'Checking';
    const said: string[] = [];
    const done = withBusy('check', later(5000, 0));
    await vi.advanceTimersByTimeAsync(450);
    const say = overlay()!.querySelector('[role="status"]')!;
    expect(overlay()!.getAttribute('aria-live')).toBeNull();
    const note = () => {
      if (said.at(-1) !== say.textContent) said.push(say.textContent ?? '');
    };
    note();
    for (let i = 1; i <= 50; i++) {
      onWorkProgress({ stage: i <= 20 ? 'check' : 'run', done: i, total: 50, name: `f${i}` });
      await vi.advanceTimersByTimeAsync(40);
      note();
    }
    expect(overlay()!.textContent).toContain('50 of 50');
    expect(said).toEqual(['Checking', 'Running']);
    await vi.advanceTimersByTimeAsync(5000);
    await done;
  });

  it('ignores stray progress when nothing runs', async () => {
    onWorkProgress({ stage: 'refresh', done: 1, total: 2 });
    onWorkProgress({ stage: 'update', done: 1, total: 2 });
    await vi.advanceTimersByTimeAsync(1000);
    expect(shown()).toBe(false);
  });

  it('keeps the overlay of a command through an "end" event and shows sizes for updates', async () => {
    const call = withBusy('update', later(3000, null));
    onWorkProgress({ stage: 'update', done: 1024 * 1024, total: 4 * 1024 * 1024 });
    onWorkProgress({ stage: 'end' });
    await vi.advanceTimersByTimeAsync(500);
    expect(shown()).toBe(true);
    expect(overlay()!.querySelector('.busy-count')!.textContent).toBe('1.0 MB of 4.0 MB');
    await vi.advanceTimersByTimeAsync(2500);
    await call;
    expect(shown()).toBe(false);
  });

  it('shows a hostile item name as text', async () => {
    onWorkProgress({ stage: 'run', done: 1, total: 2, name: '<img src=x onerror=alert(1)>' });
    await vi.advanceTimersByTimeAsync(400);
    expect(overlay()!.querySelector('img')).toBeNull();
    expect(overlay()!.querySelector('.busy-name')!.textContent).toBe('<img src=x onerror=alert(1)>');
  });
});
