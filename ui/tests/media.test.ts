import { beforeEach, describe, expect, test, vi } from 'vitest';

const opened: unknown[][] = [];
vi.mock('../src/viewers/photo', () => ({ photoViewer: (...a: unknown[]) => opened.push(['photo', ...a]) }));
vi.mock('../src/viewers/video', () => ({ videoViewer: (...a: unknown[]) => opened.push(['video', ...a]) }));
vi.mock('../src/viewers/textview', () => ({ textViewer: (...a: unknown[]) => opened.push(['text', ...a]) }));

const { openMediaEntry } = await import('../src/viewers/media');
const { bindPort } = await import('../src/port');
const { appState } = await import('../src/common/state');

const entry = (name: string, kind: string) => ({ name, path: `/m/${name}`, bytes: 1, kind, is_dir: false });
const listing = [
  entry('a.jpg', 'image'),
  entry('b.mkv', 'video'),
  entry('c.avi', 'video'),
  entry('d.jpg', 'image'),
  entry('e.srt', 'subtitle'),
  entry('f.bin', 'other'),
];

beforeEach(() => {
  opened.length = 0;
  bindPort({
    invoke: (cmd, args) => {
      opened.push([cmd, args]);
      return Promise.resolve(null);
    },
    listen: () => Promise.resolve(() => {}),
    fileUrl: (p) => p,
  });
});

describe('openMediaEntry', () => {
  test.each([
    [false, 'd.jpg', ['photo', [listing[0], listing[3]], 1]],
    [false, 'e.srt', ['text', listing[4]]],
    [false, 'b.mkv', ['video', [listing[1], listing[2]], 0]],
    // Without the player an AVI goes to the default application; with it, to the viewer.
    [false, 'c.avi', ['open_file', { path: '/m/c.avi' }]],
    [true, 'c.avi', ['video', [listing[1], listing[2]], 1]],
    [true, 'f.bin', ['open_file', { path: '/m/f.bin' }]],
  ])('player %s, %s', (mpv, name, expected) => {
    appState.info = { mpv, locale: 'en', texts: {} } as never;
    openMediaEntry(listing.find((e) => e.name === name)!, listing);
    expect(opened).toEqual([expected]);
  });
});
