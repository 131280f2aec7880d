import { expect, test } from 'vitest';
import { canPlayInPage, codecLabel, type Probe } from '../src/viewers/codecs';

const probe = (video: string[], audio: string[]): Probe => ({ container: 'matroska', video, audio, width: 1, height: 1 });

test('labels, and upper case for an id without one', () => {
  expect(codecLabel('hevc')).toBe('HEVC');
  expect(codecLabel('mpeg1video')).toBe('MPEG-1');
  expect(codecLabel('s_text/utf8')).toBe('S_TEXT/UTF8');
});

test('canPlayInPage', () => {
  const says = (yes: string[]) => (t: string) => yes.some((y) => t.includes(y));
  const hevc1 = 'video/mp4; codecs="hvc1.1.6.L120.90"';
  const hevc2 = 'video/mp4; codecs="hvc1.2.4.L153.B0"';
  const ac3 = 'audio/mp4; codecs="ac-3"';
  // HEVC with AC3: only when both HEVC types and the AC3 type play.
  expect(canPlayInPage(probe(['hevc'], ['ac3']), 'a.mkv', says([hevc1, hevc2, ac3]))).toBe(true);
  expect(canPlayInPage(probe(['hevc'], ['ac3']), 'a.mkv', says([hevc1, ac3]))).toBe(false);
  expect(canPlayInPage(probe(['hevc'], ['ac3']), 'a.mkv', says([hevc1, hevc2]))).toBe(false);
  // An id the table lacks is never tried here.
  expect(canPlayInPage(probe(['mpeg4'], []), 'a.mkv', () => true)).toBe(false);
  // No probe: tried by the name alone.
  expect(canPlayInPage(null, 'a.WEBM', () => false)).toBe(true);
  expect(canPlayInPage(null, 'a.avi', () => true)).toBe(false);
  expect(canPlayInPage(probe(['vp9'], ['opus']), 'a.webm', says(['vp09', 'opus']))).toBe(true);
  expect(canPlayInPage(probe(['mp3'], []), 'a.mp4', (t) => t === 'audio/mpeg')).toBe(true);
});
