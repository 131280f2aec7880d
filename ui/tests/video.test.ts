// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { bindPort } from '../src/port';
import { appState } from '../src/common/state';
import { closeViewer } from '../src/viewers/viewer';
import { videoViewer } from '../src/viewers/video';

let calls: string[] = [];

beforeEach(() => {
  calls = [];
  document.body.innerHTML = '';
  vi.useFakeTimers();
  // jsdom plays nothing: the element's loading and its text track are stand-ins.
  HTMLMediaElement.prototype.load = () => {};
  HTMLMediaElement.prototype.play = () => Promise.resolve();
  HTMLMediaElement.prototype.pause = () => {};
  HTMLMediaElement.prototype.addTextTrack = () =>
    ({ mode: 'hidden', cues: [], addCue() {}, removeCue() {} }) as unknown as TextTrack;
  appState.info = { mpv: true, locale: 'en' } as typeof appState.info;
  bindPort({
    invoke: (cmd) => {
      calls.push(cmd);
      return Promise.resolve(cmd === 'video_subtitles' ? [] : null);
    },
    listen: () => Promise.resolve(() => {}),
    fileUrl: (p) => `file://${p}`,
  });
});

afterEach(() => {
  closeViewer();
  vi.useRealTimers();
});

async function playing(): Promise<HTMLVideoElement> {
  videoViewer([{ path: '/v/b.webm', name: 'b.webm', bytes: 1 }], 0);
  const video = document.getElementById('vwVideo') as HTMLVideoElement;
  await vi.waitFor(() => expect(video.getAttribute('src')).toBe('file:///v/b.webm'));
  return video;
}

function sized(video: HTMLVideoElement, width: number): void {
  Object.defineProperty(video, 'videoWidth', { configurable: true, get: () => width });
}

describe('the picture size at the metadata', () => {
  test.each([
    ['known at once', 640, null, false],
    ['reported later by a resize', 0, 640, false],
    ['never reported', 0, null, true],
  ])('%s', async (_, atMetadata, later, handedOver) => {
    const video = await playing();
    sized(video, atMetadata);
    video.dispatchEvent(new Event('loadedmetadata'));
    vi.advanceTimersByTime(3000);
    expect(calls).not.toContain('play_video');
    if (later !== null) {
      sized(video, later);
      video.dispatchEvent(new Event('resize'));
    }
    vi.advanceTimersByTime(12_000);
    expect(calls.includes('play_video')).toBe(handedOver);
    expect((document.getElementById('vwFail') as HTMLElement).hidden).toBe(!handedOver);
  });
});
