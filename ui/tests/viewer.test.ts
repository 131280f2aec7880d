// @vitest-environment jsdom
import { beforeEach, describe, expect, test } from 'vitest';
import { bindPort } from '../src/port';
import { closeViewer, holdMaximized, openViewer, viewerOpen } from '../src/viewers/viewer';

let calls: [string, unknown][] = [];
let answer: () => Promise<unknown> = () => Promise.resolve(false);

beforeEach(() => {
  calls = [];
  document.body.innerHTML = '';
  bindPort({
    invoke: (cmd, args) => {
      calls.push([cmd, args]);
      return cmd === 'window_maximize' && (args as { on: boolean }).on ? answer() : Promise.resolve(null);
    },
    listen: () => Promise.resolve(() => {}),
    fileUrl: (p) => p,
  });
});

describe('holdMaximized', () => {
  test.each([
    ['was not maximised', () => Promise.resolve(false), true],
    ['already was', () => Promise.resolve(true), false],
    ['the call failed', () => Promise.reject({ code: 'err-generic', detail: '' }), false],
    ['an answer that says nothing', () => Promise.resolve(null), false],
  ])('%s', async (_, reply, restores) => {
    answer = reply;
    const restore = holdMaximized();
    await restore();
    expect(calls).toEqual([['window_maximize', { on: true }], ...(restores ? [['window_maximize', { on: false }]] : [])]);
  });
});

describe('viewer frame', () => {
  const key = (k: string) => document.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));

  test('Escape leaves the viewer mode first, then closes; other keys go to the viewer', () => {
    let full = true;
    const keys: string[] = [];
    let closed = 0;
    openViewer({
      title: '<b>x</b>',
      sub: 'sub',
      body: '<video></video>',
      tools: '',
      onKey: (e) => keys.push(e.key),
      onEscape: () => {
        const was = full;
        full = false;
        return was;
      },
      onClose: () => (closed += 1),
    });
    expect(document.querySelector('.vw-title strong')!.textContent).toBe('<b>x</b>');
    key('ArrowRight');
    key('Escape');
    expect(viewerOpen()).toBe(true);
    key('Escape');
    expect(viewerOpen()).toBe(false);
    expect(document.getElementById('viewer')).toBeNull();
    expect(keys).toEqual(['ArrowRight']);
    expect(closed).toBe(1);
    key('ArrowLeft');
    expect(keys).toEqual(['ArrowRight']);
  });

  test('one viewer at a time', () => {
    let closed = 0;
    openViewer({ title: 'a', sub: '', body: '', tools: '', onClose: () => (closed += 1) });
    openViewer({ title: 'b', sub: '', body: '', tools: '' });
    expect(closed).toBe(1);
    expect(document.querySelectorAll('#viewer').length).toBe(1);
    closeViewer();
    expect(viewerOpen()).toBe(false);
  });
});
