// Codec ids of the media probe: their display names, and whether the page's own video
// element can play a file of them.

export interface Probe {
  container: string;
  video: string[];
  audio: string[];
  width: number | null;
  height: number | null;
}

const LABELS: Record<string, string> = {
  h264: 'H.264', hevc: 'HEVC', vvc: 'VVC', av1: 'AV1', vp8: 'VP8', vp9: 'VP9', mpeg4: 'MPEG-4',
  mpeg2video: 'MPEG-2', mpeg1video: 'MPEG-1', vc1: 'VC-1', prores: 'ProRes', vfw: 'DivX/XviD',
  aac: 'AAC', mp3: 'MP3', mp2: 'MP2', ac3: 'AC3', eac3: 'E-AC3', dts: 'DTS', truehd: 'TrueHD',
  opus: 'Opus', vorbis: 'Vorbis', flac: 'FLAC', alac: 'ALAC', pcm: 'PCM',
};

export function codecLabel(id: string): string {
  return Object.prototype.hasOwnProperty.call(LABELS, id) ? LABELS[id] : id.toUpperCase();
}

/** The distinct ids, each by its label, joined by " · ". */
export function codecNames(ids: string[]): string {
  return [...new Set(ids)].map(codecLabel).join(' · ');
}

const type = (container: string, codecs?: string) => (codecs ? `${container}; codecs="${codecs}"` : container);

/** Per codec id, the media types that must all be playable. */
export const MEDIA_TYPES: Record<string, string[]> = {
  h264: [type('video/mp4', 'avc1.640028')],
  hevc: [type('video/mp4', 'hvc1.1.6.L120.90'), type('video/mp4', 'hvc1.2.4.L153.B0')],
  av1: [type('video/mp4', 'av01.0.08M.08')],
  vp8: [type('video/webm', 'vp8')],
  vp9: [type('video/webm', 'vp09.00.40.08')],
  theora: [type('video/ogg', 'theora')],
  aac: [type('audio/mp4', 'mp4a.40.2')],
  mp3: [type('audio/mpeg')],
  opus: [type('audio/webm', 'opus')],
  vorbis: [type('audio/webm', 'vorbis')],
  flac: [type('audio/flac')],
  ac3: [type('audio/mp4', 'ac-3')],
  eac3: [type('audio/mp4', 'ec-3')],
  pcm: [type('audio/wav', '1')],
};

export const IN_PAGE_EXTENSIONS = /\.(mp4|m4v|mov|mkv|webm)$/i;

let tester: HTMLVideoElement | null = null;

/** The page's own answer, from one video element made on first use. */
export function elementCanPlay(mediaType: string): boolean {
  tester ??= document.createElement('video');
  return tester.canPlayType(mediaType) !== '';
}

export function canPlayInPage(probe: Probe | null, name: string, canPlay: (t: string) => boolean = elementCanPlay): boolean {
  if (!IN_PAGE_EXTENSIONS.test(name)) return false;
  if (!probe) return true;
  return [...probe.video, ...probe.audio].every((id) => {
    const types = Object.prototype.hasOwnProperty.call(MEDIA_TYPES, id) ? MEDIA_TYPES[id] : null;
    return !!types && types.every(canPlay);
  });
}
