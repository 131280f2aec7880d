// The music player overlay: a folder's tracks over the moving pictures, with the
// transport, seek bar, volume and mood swatches, its keys and the media session.
import { escapeHtml, formatSize } from '../common/format';
import { icon } from '../common/icons';
import { guideOpen } from '../common/layers';
import { text, textWith } from '../common/text';
import { startAnalysis, type AnalyserClient } from './analyser';
import { DeckPlayer, type Track } from './deck';
import { startVisualHost, type VisualHost } from './host';
import { guessMood, isMoodId, moodOf, MOODS, type MoodId } from './moods';
import { DEFAULT_VOLUME, loadSettings, nextRepeat, saveSettings, type MusicSettings } from './settings';
import { clockTime, trackTitle } from './tracks';

export interface MusicOptions {
  title?: string;
  mood?: string;
  force2d?: boolean;
  autoplay?: boolean;
}

const TICK_MS = 250;
const SEEK_STEP = 5;
const SEEK_PAGE = 30;

let open: { close: () => void } | null = null;

export function musicPlayerOpen(): boolean {
  return open !== null;
}

export function closeMusicPlayer(): void {
  open?.close();
}

function button(act: string, label: string, glyph: string, extra = ''): string {
  const l = escapeHtml(text(label));
  return `<button type="button" class="mu-btn" data-act="${act}" aria-label="${l}" title="${l}"${extra}>${icon(glyph)}</button>`;
}

function overlayHtml(tracks: Track[], title: string | undefined): string {
  const heading = title ? escapeHtml(title) : escapeHtml(text('music-title'));
  const swatches = MOODS.map((m) => {
    const label = escapeHtml(text(`music-mood-${m.id}`));
    const [, a, b, c] = m.palette;
    return `<button type="button" class="mu-swatch" role="radio" data-mood="${m.id}" aria-label="${label}" title="${label}" style="--sw-a:${a};--sw-b:${b};--sw-c:${c}"></button>`;
  }).join('');
  const rows = tracks.length
    ? '<ol class="mu-list">' +
      tracks
        .map(
          (t, i) =>
            `<li><button type="button" class="mu-row" data-i="${i}"><span class="mu-n">${i + 1}</span><span class="mu-name">${escapeHtml(t.title)}</span><span class="mu-size">${escapeHtml(formatSize(t.bytes))}</span></button></li>`,
        )
        .join('') +
      '</ol>'
    : `<p class="mu-none">${escapeHtml(text('music-empty'))}</p>`;
  return (
    '<div class="mu-stage" aria-hidden="true"></div><div class="mu-veil" aria-hidden="true"></div>' +
    '<header class="mu-top">' +
    `<h1 class="mu-heading">${icon('music')}<span class="mu-h-main">${heading}</span>` +
    (title ? `<small class="mu-h-sub">${escapeHtml(text('music-title'))}</small>` : '') +
    '</h1>' +
    `<span class="mu-moodname"></span><div class="mu-moods" role="radiogroup" aria-label="${escapeHtml(text('music-mood'))}">${swatches}</div>` +
    button('close', 'music-close', 'x') +
    '</header>' +
    '<div class="mu-body">' +
    '<section class="mu-now"><span class="mu-eq" aria-hidden="true"><i></i><i></i><i></i></span>' +
    '<span class="mu-state"></span><span class="mu-bpm" hidden></span>' +
    '<h2 class="mu-track" aria-live="polite"></h2><p class="mu-sub"></p></section>' +
    `<section class="mu-tracks"><h3>${escapeHtml(textWith('music-tracks', { count: tracks.length }))}</h3>${rows}</section>` +
    '</div>' +
    '<footer class="mu-bottom">' +
    `<div class="mu-seekrow"><span class="mu-pos">0:00</span><input type="range" class="mu-seek" min="0" max="1" step="0.1" value="0" disabled aria-label="${escapeHtml(text('music-seek'))}"><span class="mu-dur">0:00</span></div>` +
    '<p class="mu-status" role="status"></p>' +
    '<div class="mu-controls">' +
    button('shuffle', 'music-shuffle', 'shuffle') +
    button('prev', 'music-prev', 'skip-back') +
    button('toggle', 'music-play', 'play', ' data-main="true"') +
    button('next', 'music-next', 'skip-forward') +
    button('repeat', 'music-repeat-off', 'repeat') +
    '</div>' +
    '<div class="mu-vol">' +
    button('mute', 'music-mute', 'volume') +
    `<input type="range" class="mu-volume" min="0" max="1" step="0.01" aria-label="${escapeHtml(text('music-volume'))}"><output class="mu-volout"></output>` +
    '</div>' +
    '</footer>'
  );
}

function setButton(b: HTMLButtonElement, label: string, glyph: string): void {
  const l = text(label);
  b.setAttribute('aria-label', l);
  b.title = l;
  b.innerHTML = icon(glyph);
}

function typing(el: Element | null, radio: boolean): boolean {
  if (!el) return false;
  const tag = el.tagName;
  if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA') return true;
  return radio && el.getAttribute('role') === 'radio';
}

export function openMusicPlayer(tracks: Track[], start: number, options: MusicOptions = {}): void {
  closeMusicPlayer();
  const settings: MusicSettings = loadSettings();
  const names = tracks.slice(0, 40).map((t) => t.title);
  let mood: MoodId = isMoodId(options.mood)
    ? options.mood
    : (settings.mood ?? guessMood(`${options.title ?? ''} ${names.join(' ')}`));
  let unmuteTo = settings.volume > 0 ? settings.volume : DEFAULT_VOLUME;

  const root = document.createElement('div');
  root.className = 'mu-root';
  root.setAttribute('role', 'dialog');
  root.setAttribute('aria-modal', 'true');
  root.setAttribute('aria-label', text('music-title'));
  root.tabIndex = -1;
  root.innerHTML = overlayHtml(tracks, options.title);
  const $ = <T extends Element>(sel: string) => root.querySelector<T>(sel)!;
  const stage = $<HTMLElement>('.mu-stage');
  const seek = $<HTMLInputElement>('.mu-seek');
  const volume = $<HTMLInputElement>('.mu-volume');
  const statusLine = $<HTMLElement>('.mu-status');
  const actBtn = (act: string) => $<HTMLButtonElement>(`.mu-btn[data-act="${act}"]`);

  const before = document.activeElement as HTMLElement | null;
  const inertBefore = new Map<Element, boolean>();
  document.body.appendChild(root);
  for (const el of Array.from(document.body.children)) {
    if (el === root) continue;
    inertBefore.set(el, (el as HTMLElement).inert);
    (el as HTMLElement).inert = true;
  }
  const overflow = document.documentElement.style.overflow;
  document.documentElement.style.overflow = 'hidden';

  const ctx = new AudioContext();
  const deck = new DeckPlayer(ctx, { volume: settings.volume, shuffle: settings.shuffle, repeat: settings.repeat });
  let analyser: AnalyserClient | null = null;
  let closed = false;
  let dragging: number | null = null;
  let blocked = false;
  let statusTimer: ReturnType<typeof setTimeout> | undefined;

  const store = () => {
    settings.shuffle = deck.shuffle;
    settings.repeat = deck.repeat;
    settings.volume = deck.volume;
    settings.mood = mood;
    saveSettings(settings);
  };

  const say = (msg: string, ms = 6000) => {
    clearTimeout(statusTimer);
    statusLine.textContent = msg;
    if (ms > 0) statusTimer = setTimeout(() => (statusLine.textContent = ''), ms);
  };

  startAnalysis(ctx, deck.output).then(
    (client) => {
      if (closed) {
        client.stop();
        return;
      }
      analyser = client;
      client.setTrack(null, deck.media);
    },
    () => root.setAttribute('data-analysis', 'off'),
  );

  const host: VisualHost = startVisualHost(stage, mood, {
    get signal() {
      return deck.isDirect ? null : analyser;
    },
    get playing() {
      return deck.playing;
    },
  }, { force2d: !!options.force2d });

  // ---------------------------------------------------------------- display

  const showMood = () => {
    const m = moodOf(mood);
    root.dataset.mood = m.id;
    ['--mu-bg', '--mu-a', '--mu-b', '--mu-c'].forEach((v, i) => root.style.setProperty(v, m.palette[i]));
    $<HTMLElement>('.mu-moodname').textContent = text(`music-mood-${m.id}`);
    root.querySelectorAll<HTMLButtonElement>('.mu-swatch').forEach((s) => {
      const on = s.dataset.mood === m.id;
      s.setAttribute('aria-checked', String(on));
      s.tabIndex = on ? 0 : -1;
    });
  };

  const showModes = () => {
    actBtn('shuffle').setAttribute('aria-pressed', String(deck.shuffle));
    const rep = actBtn('repeat');
    rep.setAttribute('aria-pressed', String(deck.repeat !== 'off'));
    setButton(rep, `music-repeat-${deck.repeat}`, deck.repeat === 'one' ? 'repeat-one' : 'repeat');
  };

  const showVolume = () => {
    const pct = Math.round(deck.volume * 100);
    volume.value = String(deck.volume);
    volume.style.setProperty('--mu-p', `${pct}%`);
    volume.setAttribute('aria-valuetext', `${pct}%`);
    $<HTMLOutputElement>('.mu-volout').textContent = `${pct}%`;
    const mute = actBtn('mute');
    setButton(mute, deck.volume === 0 ? 'music-unmute' : 'music-mute', deck.volume === 0 ? 'mute' : 'volume');
    mute.setAttribute('aria-pressed', String(deck.volume === 0));
  };

  const showSeek = () => {
    const el = deck.media;
    const dur = deck.current && Number.isFinite(el.duration) ? el.duration : NaN;
    const pos = deck.current ? el.currentTime : 0;
    seek.disabled = !Number.isFinite(dur);
    seek.max = String(Math.max(1, Number.isFinite(dur) ? dur : 0));
    seek.value = String(dragging ?? pos);
    const p = Number.isFinite(dur) && dur > 0 ? Math.min(100, (pos / dur) * 100) : 0;
    seek.style.setProperty('--mu-p', `${p}%`);
    seek.setAttribute('aria-valuetext', `${clockTime(pos)} / ${clockTime(dur)}`);
    $<HTMLElement>('.mu-pos').textContent = clockTime(dragging ?? pos);
    $<HTMLElement>('.mu-dur').textContent = clockTime(dur);
    const t = deck.current;
    if (t && t.duration === null && Number.isFinite(dur)) {
      t.duration = dur;
      const size = root.querySelector(`.mu-row[data-i="${deck.tracks.indexOf(t)}"] .mu-size`);
      if (size) size.textContent = clockTime(dur);
    }
  };

  const showPlaying = () => {
    const playing = deck.playing;
    root.dataset.playing = String(playing);
    setButton(actBtn('toggle'), playing ? 'music-pause' : 'music-play', playing ? 'pause' : 'play');
    $<HTMLElement>('.mu-state').textContent = text(playing ? 'music-now-playing' : 'music-paused');
    const bpm = $<HTMLElement>('.mu-bpm');
    const tempo = host.bpm;
    bpm.hidden = !(playing && tempo > 0);
    if (!bpm.hidden) bpm.textContent = `${Math.round(tempo)} BPM`;
  };

  const showTrack = () => {
    const t = deck.current ?? deck.tracks[deck.currentIndex] ?? null;
    const name = t ? trackTitle(t.title) : text('music-empty');
    $<HTMLElement>('.mu-track').textContent = name;
    const n = deck.tracks.length;
    $<HTMLElement>('.mu-sub').textContent = n ? `${deck.currentIndex + 1} / ${n}` : '';
    root.querySelectorAll<HTMLButtonElement>('.mu-row').forEach((row) => {
      const i = Number(row.dataset.i);
      const on = i === deck.currentIndex;
      row.classList.toggle('is-on', on);
      row.classList.toggle('is-bad', deck.tracks[i]?.playable === false);
      if (on) {
        row.setAttribute('aria-current', 'true');
        row.scrollIntoView?.({ block: 'nearest' });
      } else row.removeAttribute('aria-current');
    });
    const session = navigator.mediaSession;
    if (session && t && typeof MediaMetadata !== 'undefined') {
      session.metadata = new MediaMetadata({ title: name, album: options.title ?? text('music-title') });
    }
  };

  const refresh = () => {
    showTrack();
    showPlaying();
    showSeek();
  };

  deck.onChange = (_t, el, isNew) => {
    if (isNew) analyser?.setTrack(null, el);
    if (blocked && deck.playing) {
      blocked = false;
      say('', 0);
    }
    refresh();
  };
  deck.onSkip = (t) => say(`${text('music-error-track')} — ${t.title}`, 8000);
  deck.onError = (kind) => {
    if (kind === 'blocked') {
      blocked = true;
      say(text('music-error-blocked'), 0);
    } else say(text('music-error-none'), 6000);
    refresh();
  };
  deck.onDegrade = () => root.setAttribute('data-analysis', 'off');

  const timer = setInterval(() => {
    deck.tick();
    showPlaying();
    showSeek();
  }, TICK_MS);

  // ---------------------------------------------------------------- actions

  const playIndex = async (i: number) => {
    const ok = await deck.play(i);
    const t = deck.tracks[i];
    if (!ok && t && !t.playable && deck.currentIndex === i && !closed) await deck.next(false);
  };

  const toggle = () => {
    if (!deck.tracks.length) return;
    ctx.resume().catch(() => undefined);
    if (blocked) {
      blocked = false;
      say('', 0);
    }
    if (deck.current) void deck.toggle();
    else void playIndex(Math.max(0, deck.currentIndex));
  };

  const setVolume = (v: number) => {
    deck.volume = v;
    if (deck.volume > 0) unmuteTo = deck.volume;
    store();
    showVolume();
  };

  const setMood = (id: MoodId, focus = false) => {
    mood = id;
    store();
    showMood();
    host.setMood(id);
    if (focus) root.querySelector<HTMLButtonElement>(`.mu-swatch[data-mood="${id}"]`)?.focus();
  };

  const seekBy = (d: number) => deck.seek(deck.media.currentTime + d);

  root.addEventListener('click', (e) => {
    const target = e.target as Element;
    const row = target.closest<HTMLButtonElement>('.mu-row');
    if (row) {
      void playIndex(Number(row.dataset.i));
      return;
    }
    const sw = target.closest<HTMLButtonElement>('.mu-swatch');
    if (sw && isMoodId(sw.dataset.mood)) {
      setMood(sw.dataset.mood);
      return;
    }
    const b = target.closest<HTMLButtonElement>('.mu-btn');
    if (!b || b.disabled) return;
    switch (b.dataset.act) {
      case 'close':
        close();
        break;
      case 'toggle':
        toggle();
        break;
      case 'prev':
        void deck.prev().then(showSeek);
        break;
      case 'next':
        void deck.next(false);
        break;
      case 'shuffle':
        deck.shuffle = !deck.shuffle;
        store();
        showModes();
        break;
      case 'repeat':
        deck.repeat = nextRepeat(deck.repeat);
        store();
        showModes();
        break;
      case 'mute':
        setVolume(deck.volume > 0 ? 0 : unmuteTo);
        break;
    }
  });

  seek.addEventListener('input', () => {
    dragging = Number(seek.value);
    showSeek();
  });
  seek.addEventListener('change', () => {
    const to = Number(seek.value);
    dragging = null;
    deck.seek(to);
    showSeek();
  });
  seek.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const el = deck.media;
    const moves: Record<string, () => number> = {
      ArrowLeft: () => el.currentTime - SEEK_STEP,
      ArrowDown: () => el.currentTime - SEEK_STEP,
      ArrowRight: () => el.currentTime + SEEK_STEP,
      ArrowUp: () => el.currentTime + SEEK_STEP,
      PageDown: () => el.currentTime - SEEK_PAGE,
      PageUp: () => el.currentTime + SEEK_PAGE,
      Home: () => 0,
      End: () => el.duration,
    };
    const to = moves[e.key];
    if (!to) return;
    e.preventDefault();
    e.stopPropagation();
    deck.seek(to());
    showSeek();
  });
  volume.addEventListener('input', () => setVolume(Number(volume.value)));
  $<HTMLElement>('.mu-moods').addEventListener('keydown', (e) => {
    const step = e.key === 'ArrowRight' || e.key === 'ArrowDown' ? 1 : e.key === 'ArrowLeft' || e.key === 'ArrowUp' ? -1 : 0;
    if (!step) return;
    e.preventDefault();
    e.stopPropagation();
    const i = MOODS.findIndex((m) => m.id === mood);
    setMood(MOODS[(i + step + MOODS.length) % MOODS.length].id, true);
  });

  const keys = (e: KeyboardEvent) => {
    if (guideOpen()) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      close();
      return;
    }
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const focus = document.activeElement;
    if (e.key === ' ' && !typing(focus, true) && focus?.tagName !== 'BUTTON') {
      e.preventDefault();
      e.stopPropagation();
      toggle();
    } else if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && focus?.tagName !== 'INPUT' && focus?.getAttribute('role') !== 'radio') {
      e.preventDefault();
      e.stopPropagation();
      seekBy(e.key === 'ArrowLeft' ? -SEEK_STEP : SEEK_STEP);
      showSeek();
    }
  };
  document.addEventListener('keydown', keys, true);

  const session = navigator.mediaSession;
  const actions: [MediaSessionAction, () => void][] = [
    ['play', toggle],
    ['pause', toggle],
    ['previoustrack', () => void deck.prev()],
    ['nexttrack', () => void deck.next(false)],
  ];
  for (const [a, fn] of actions) {
    try {
      session?.setActionHandler(a, fn);
    } catch {
      // Not every web view offers every action.
    }
  }

  function close(): void {
    if (closed) return;
    closed = true;
    open = null;
    clearInterval(timer);
    clearTimeout(statusTimer);
    document.removeEventListener('keydown', keys, true);
    for (const [a] of actions) {
      try {
        session?.setActionHandler(a, null);
      } catch {
        // As above.
      }
    }
    if (session) session.metadata = null;
    host.destroy();
    analyser?.stop();
    deck.destroy();
    void ctx.close().catch(() => undefined);
    root.remove();
    for (const [el, was] of inertBefore) (el as HTMLElement).inert = was;
    document.documentElement.style.overflow = overflow;
    before?.focus?.();
  }
  open = { close };

  // ---------------------------------------------------------------- start

  showMood();
  showModes();
  showVolume();
  if (!tracks.length) {
    root.dataset.empty = 'true';
    for (const act of ['shuffle', 'prev', 'toggle', 'next', 'repeat']) actBtn(act).disabled = true;
  }
  const first = deck.setQueue(tracks, tracks[start]?.id ?? null);
  refresh();
  (tracks.length ? actBtn('toggle') : actBtn('close')).focus();
  if (options.autoplay !== false && tracks.length) void playIndex(first);
}
