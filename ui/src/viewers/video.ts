// The video viewer: plays a listing's videos in the page when the web view can decode
// them, shows subtitles it parses itself, remembers the subtitle chosen per video, and
// hands a video to the external player when the page cannot play it or the user asks.
import { canPlayInPage, codecLabel, type Probe } from './codecs';
import { closeContextMenu, contextMenu, type MenuItem } from '../common/ctxmenu';
import { escapeHtml, formatSize } from '../common/format';
import type { MediaEntry } from './photo';
import { fileUrl, invoke } from '../port';
import { appState } from '../common/state';
import { cueAt, parseSubtitles, type Cue } from './subtitles';
import { errorText, text } from '../common/text';
import type { TextFile } from './textview';
import { showError, showToast } from '../common/toast';
import { externalTool, openViewer, setStepCount, setViewerSub, setViewerTitle, stepTools, viewerOpen } from './viewer';

export interface Subtitle {
  path: string;
  name: string;
  lang: string | null;
  mapped: boolean;
}

const START_MS = 12_000;
const DECODE_CHECK_AT = 1.5;
const OPEN_END = 8;

function uiLang(): string {
  return appState.info?.locale ?? 'ko';
}

/** A language's name in the interface language; the code itself when it has none. */
export function languageName(code: string): string {
  try {
    return new Intl.DisplayNames([uiLang()], { type: 'language' }).of(code) ?? code;
  } catch {
    return code;
  }
}

export function subtitleLabel(s: Subtitle): string {
  return s.lang ? `${languageName(s.lang)} · ${s.name}` : s.name;
}

/** What the web view reports of decoding; null where it reports nothing. */
function decodedFrames(v: HTMLVideoElement): number | null {
  const webkit = (v as unknown as { webkitDecodedFrameCount?: number }).webkitDecodedFrameCount;
  if (typeof webkit === 'number') return webkit;
  const q = v.getVideoPlaybackQuality?.();
  return q ? q.totalVideoFrames : null;
}

function decodedAudioBytes(v: HTMLVideoElement): number | null {
  const bytes = (v as unknown as { webkitAudioDecodedByteCount?: number }).webkitAudioDecodedByteCount;
  return typeof bytes === 'number' ? bytes : null;
}

/** Cue text for the video's own track, which reads markup: only plain text goes in. */
function trackText(s: string): string {
  return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

export function videoViewer(entries: MediaEntry[], start: number): void {
  if (!entries.length) {
    showToast(text('view-empty'));
    return;
  }
  const n = entries.length;
  const mpv = !!appState.info?.mpv;
  let index = Math.min(Math.max(0, Math.trunc(start) || 0), n - 1);
  let entry = entries[index];
  let candidates: Subtitle[] = [];
  let chosen: Subtitle | null = null;
  let cues: Cue[] = [];
  let shownCue = '';
  // Lives for this opening: a language, null (a subtitle without one) or "off".
  let remembered: { lang: string | null } | null = null;
  let expect = { video: true, audio: false };
  let checked = false;
  let failed = false;
  let startTimer: ReturnType<typeof setTimeout> | undefined;

  const body =
    '<div class="vw-stage"><video id="vwVideo" controls autoplay playsinline></video>' +
    '<div id="vwCue" class="vw-cue" aria-hidden="true"></div>' +
    '<div id="vwFail" class="vw-fail" hidden>' +
    `<p id="vwFailText">${escapeHtml(text('movie-unsupported'))}</p>` +
    (mpv ? `<button type="button" id="vwFailMpv" class="primary">${escapeHtml(text('play-mpv'))}</button>` : '') +
    `<button type="button" id="vwFailOpen" class="${mpv ? 'ghost' : 'primary'}">${escapeHtml(text('open-default'))}</button>` +
    '</div></div>';
  const tools =
    stepTools(n) +
    `<select id="vwSubPick" class="vw-subpick" aria-label="${escapeHtml(text('kind-subtitle'))}" hidden></select>` +
    externalTool();
  const el = openViewer({
    title: entry.name,
    sub: formatSize(entry.bytes),
    body,
    tools,
    onKey: (e) => {
      if (e.key === 'PageUp') showAt(index - 1);
      else if (e.key === 'PageDown') showAt(index + 1);
      else if (e.key === 'ContextMenu') {
        const r = stage.getBoundingClientRect();
        openMenu(r.left + 24, r.top + 24);
      } else return;
      e.preventDefault();
    },
    onClose: () => {
      clearTimeout(startTimer);
      document.removeEventListener('fullscreenchange', onScreen);
    },
  });
  const stage = el.querySelector<HTMLElement>('.vw-stage')!;
  const video = el.querySelector<HTMLVideoElement>('#vwVideo')!;
  const cueEl = el.querySelector<HTMLElement>('#vwCue')!;
  const fail = el.querySelector<HTMLElement>('#vwFail')!;
  const failText = el.querySelector<HTMLElement>('#vwFailText')!;
  const pick = el.querySelector<HTMLSelectElement>('#vwSubPick')!;
  const track = video.addTextTrack('subtitles');
  track.mode = 'hidden';
  const current = (e: MediaEntry) => viewerOpen() && el.isConnected && entry === e;

  // ------------------------------------------------ subtitles on screen
  function setOverlay(value: string): void {
    if (value === shownCue) return;
    shownCue = value;
    // Text nodes only: a cue that decodes to "<img …>" stays words on the screen.
    const parts: Node[] = [];
    value.split('\n').forEach((line, i) => {
      if (i) parts.push(document.createElement('br'));
      parts.push(document.createTextNode(line));
    });
    cueEl.replaceChildren(...(value ? parts : []));
  }

  function setCues(list: Cue[]): void {
    cues = list;
    for (const c of [...(track.cues ?? [])]) track.removeCue(c);
    for (const c of list) {
      track.addCue(new VTTCue(c.start, Number.isFinite(c.end) ? c.end : c.start + OPEN_END, trackText(c.text)));
    }
    setOverlay(cueAt(cues, video.currentTime));
  }

  function onScreen(): void {
    track.mode = document.fullscreenElement === video ? 'showing' : 'hidden';
  }
  document.addEventListener('fullscreenchange', onScreen);

  function rebuildPick(): void {
    const options = [`<option value="">${escapeHtml(text('view-subtitle-off'))}</option>`];
    candidates.forEach((c, i) => {
      const mark = c.mapped ? ` (${text('view-subtitle-mapped')})` : '';
      options.push(`<option value="${i}">${escapeHtml(subtitleLabel(c) + mark)}</option>`);
    });
    options.push(`<option value="file">${escapeHtml(text('view-subtitle-file'))}</option>`);
    pick.innerHTML = options.join('');
    pick.hidden = false;
    showPick();
  }

  function showPick(): void {
    const at = chosen ? candidates.indexOf(chosen) : -1;
    pick.value = at >= 0 ? String(at) : '';
    pick.title = chosen ? chosen.path : text('view-subtitle-off');
  }

  /** Makes `c` the subtitle shown and loads its cues. */
  function apply(c: Subtitle | null): void {
    chosen = c;
    setCues([]);
    showPick();
    if (!c) return;
    const e = entry;
    invoke<TextFile>('read_text', { path: c.path }).then(
      (file) => {
        if (!current(e) || chosen !== c) return;
        setCues(parseSubtitles(file.text, uiLang()));
      },
      () => undefined,  // an unreadable file shows no cues; the choice stays
    );
  }

  function userChoice(c: Subtitle | null): void {
    remembered = { lang: c ? c.lang : 'off' };
    for (const s of candidates) s.mapped = s === c;
    rebuildPick();
    apply(c);
    invoke('subtitle_map', { video: entry.path, subtitle: c ? c.path : null }).catch(showError);
  }

  async function pickFile(): Promise<void> {
    const e = entry;
    let path: string | null = null;
    try {
      path = await invoke<string | null>('subtitle_pick', { video: e.path, title: text('kind-subtitle') });
    } catch (err) {
      showError(err);
    }
    if (!path || !current(e)) {
      if (current(e)) showPick();
      return;
    }
    try {
      await invoke('subtitle_map', { video: e.path, subtitle: path });
    } catch (err) {
      showError(err);
      return;
    }
    const found = await invoke<Subtitle[]>('video_subtitles', { path: e.path, lang: uiLang() }).catch(() => [] as Subtitle[]);
    if (!current(e)) return;
    candidates = found;
    const mapped = candidates.find((s) => s.mapped) ?? null;
    if (mapped) remembered = { lang: mapped.lang };
    rebuildPick();
    apply(mapped);
  }

  // ------------------------------------------------ playing and failing
  function stopElement(): void {
    clearTimeout(startTimer);
    video.removeAttribute('src');
    video.load();
  }

  function handOver(): void {
    invoke('play_video', { path: entry.path, subtitle: chosen ? chosen.path : null, lang: uiLang() }).then(
      () => {
        failText.textContent = text('play-mpv-opened');
      },
      (err) => showToast(errorText(err)),
    );
  }

  function failurePath(e: MediaEntry): void {
    if (failed || !current(e) || !fail.hidden) return;
    failed = true;
    stopElement();
    video.hidden = true;
    failText.textContent = text('movie-unsupported');
    fail.hidden = false;
    if (mpv) handOver();
  }

  function showAt(i: number): void {
    index = ((i % n) + n) % n;
    entry = entries[index];
    const e = entry;
    stopElement();
    checked = false;
    failed = false;
    video.hidden = false;
    fail.hidden = true;
    closeContextMenu();
    candidates = [];
    apply(null);
    pick.hidden = true;
    setViewerTitle(e.name, formatSize(e.bytes));
    setStepCount(index, n);

    const probe = invoke<Probe | null>('video_probe', { path: e.path }).catch(() => null);
    const subs = invoke<Subtitle[]>('video_subtitles', { path: e.path, lang: uiLang() }).catch(() => [] as Subtitle[]);
    void Promise.all([probe, subs]).then(([p, found]) => {
      if (!current(e)) return;
      candidates = Array.isArray(found) ? found : [];
      rebuildPick();
      const mapped = candidates.find((s) => s.mapped);
      let first: Subtitle | null = null;
      if (mapped) first = mapped;
      else if (remembered?.lang === 'off') first = null;
      else if (remembered) first = candidates.find((s) => s.lang === remembered!.lang) ?? candidates[0] ?? null;
      else first = candidates[0] ?? null;
      apply(first);
      const ids = p ? [...new Set([...p.video, ...p.audio])] : [];
      setViewerSub([formatSize(e.bytes), ...ids.map(codecLabel)].join(' · '));
      expect = { video: !(p && p.video.length === 0), audio: !!p && p.audio.length > 0 };
      if (!canPlayInPage(p, e.name)) {
        failurePath(e);
        return;
      }
      video.src = fileUrl(e.path);
      startTimer = setTimeout(() => {
        if (video.readyState < 2) failurePath(e);
      }, START_MS);
    });
  }

  // WebKitGTK on a busy machine can announce the metadata before the picture's size: a
  // missing size gets the start-up time to come before the video counts as having no
  // picture. The decode check still catches a picture that never decodes.
  video.addEventListener('loadedmetadata', () => {
    clearTimeout(startTimer);
    if (!expect.video || video.videoWidth > 0) return;
    const e = entry;
    startTimer = setTimeout(() => {
      if (video.videoWidth === 0) failurePath(e);
    }, START_MS);
  });
  video.addEventListener('timeupdate', () => {
    setOverlay(cueAt(cues, video.currentTime));
    if (checked || video.currentTime < DECODE_CHECK_AT) return;
    checked = true;
    const frames = decodedFrames(video);
    const bytes = decodedAudioBytes(video);
    if ((expect.video && frames === 0) || (expect.audio && bytes === 0)) failurePath(entry);
  });
  video.addEventListener('error', () => {
    if (video.getAttribute('src')) failurePath(entry);
  });
  video.addEventListener('ended', () => {
    if (n > 1) showAt(index + 1);
  });

  // ------------------------------------------------ menu and tools
  function openMenu(x: number, y: number): void {
    const group: MenuItem[] = candidates.map((c) => ({
      kind: 'item',
      label: c.lang ? languageName(c.lang) : c.name,
      note: [c.lang ? c.name : '', c.mapped ? text('view-subtitle-mapped') : ''].filter(Boolean).join(' · ') || undefined,
      title: c.path,
      checked: chosen === c,
      run: () => userChoice(c),
    }));
    group.push({ kind: 'item', label: text('view-subtitle-off'), checked: chosen === null, run: () => userChoice(null) });
    const items: MenuItem[] = [
      { kind: 'head', label: text('kind-subtitle') },
      { kind: 'group', items: group },
      { kind: 'item', label: text('view-subtitle-file'), run: () => void pickFile() },
      { kind: 'sep' },
      { kind: 'item', label: text('view-loop'), checked: video.loop, run: () => (video.loop = !video.loop) },
      ...(mpv ? [{ kind: 'item', label: text('play-mpv'), run: handOver } as MenuItem] : []),
      { kind: 'item', label: text('open-default'), run: openDefault },
    ];
    contextMenu(x, y, items);
  }

  function openDefault(): void {
    video.pause();
    invoke('open_file', { path: entry.path }).catch(showError);
  }

  stage.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    openMenu(e.clientX, e.clientY);
  });
  pick.addEventListener('change', () => {
    if (pick.value === 'file') void pickFile();
    else userChoice(pick.value === '' ? null : (candidates[Number(pick.value)] ?? null));
  });
  el.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLElement>('button');
    if (!b) return;
    if (b.id === 'vwPrev') showAt(index - 1);
    else if (b.id === 'vwNext') showAt(index + 1);
    else if (b.id === 'vwExternal' || b.id === 'vwFailOpen') openDefault();
    else if (b.id === 'vwFailMpv') handOver();
  });

  showAt(index);
}
