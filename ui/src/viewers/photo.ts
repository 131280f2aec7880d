// The photo viewer: one image at a time with zoom, pan, a thumbnail strip and a visit
// history, over the images of a listing.
import { escapeHtml, formatSize } from '../common/format';
import { icon } from '../common/icons';
import { fileUrl, invoke } from '../port';
import { text } from '../common/text';
import { showError, showToast } from '../common/toast';
import { externalTool, holdMaximized, openViewer, setStepCount, setViewerSub, setViewerTitle, stepTools, viewerOpen } from './viewer';

export interface MediaEntry {
  path: string;
  name: string;
  bytes: number;
  kind?: string;
  is_dir?: boolean;
}

export const ZOOM_STEPS = [0.05, 0.1, 0.25, 0.33, 0.5, 0.67, 0.75, 1, 1.25, 1.5, 2, 3, 4, 6, 8, 12, 16];
export const MAX_SCALE = 16;
export const THUMB_EVERY = 70;
export const STRIP_MARGIN = 6;
const HISTORY_LIMIT = 500;
const THUMB_CACHE_LIMIT = 1500;
const THUMB_FETCHES = 3;
const UI_IDLE_MS = 2200;

// ---------------------------------------------------------------- pure parts

export function fitScale(w: number, h: number, paneW: number, paneH: number): number {
  if (!w || !h) return 1;
  return Math.min(1, paneW / w, paneH / h);
}

/** The offset along one axis: centred when the image fits, else kept inside the pane. */
export function axisOffset(extent: number, scale: number, pane: number, offset: number): number {
  const shown = extent * scale;
  if (shown <= pane) return (pane - shown) / 2;
  return Math.min(0, Math.max(pane - shown, offset));
}

export function stepIn(scale: number, fit: number): number | null {
  const candidates = [...ZOOM_STEPS, fit].sort((a, b) => a - b);
  return candidates.find((c) => c > scale * 1.001) ?? null;
}

export function stepOut(scale: number, fit: number): number | null {
  const candidates = [...ZOOM_STEPS, fit].sort((a, b) => a - b);
  return candidates.filter((c) => c < scale / 1.001).pop() ?? null;
}

/** The first and last strip index to render for a scroll position and width. */
export function stripRange(scroll: number, width: number, count: number): [number, number] {
  const from = Math.max(0, Math.floor((scroll - width / 2 - STRIP_MARGIN) / THUMB_EVERY));
  const to = Math.min(count - 1, Math.ceil((scroll + 1.5 * width) / THUMB_EVERY));
  return [from, to];
}

/** Indices visited, the newest last, with a pointer for going back and forward. */
export class VisitHistory {
  list: number[];
  at = 0;
  constructor(start: number) {
    this.list = [start];
  }
  visit(i: number): void {
    if (i === this.list[this.at]) return;
    this.list = this.list.slice(0, this.at + 1);
    this.list.push(i);
    if (this.list.length > HISTORY_LIMIT) this.list.shift();
    this.at = this.list.length - 1;
  }
  back(): number | null {
    if (this.at === 0) return null;
    this.at -= 1;
    return this.list[this.at];
  }
  forward(): number | null {
    if (this.at >= this.list.length - 1) return null;
    this.at += 1;
    return this.list[this.at];
  }
}

// ---------------------------------------------------------------- thumbnails

/** Path to a thumbnail's object URL, or "" when none came back; lives for the page. */
export const thumbCache = new Map<string, string>();

export function rememberThumb(path: string, url: string): void {
  thumbCache.delete(path);
  thumbCache.set(path, url);
  while (thumbCache.size > THUMB_CACHE_LIMIT) {
    const [oldest, old] = thumbCache.entries().next().value as [string, string];
    thumbCache.delete(oldest);
    if (old) URL.revokeObjectURL(old);
  }
}

function thumbEdge(): number {
  return Math.min(256, Math.ceil(64 * (window.devicePixelRatio || 1)));
}

// ---------------------------------------------------------------- the viewer

function titled(id: string, key: string): string {
  return escapeHtml(`${text(id)} (${key})`);
}

export function photoViewer(entries: MediaEntry[], start: number): void {
  if (!entries.length) {
    showToast(text('view-empty'));
    return;
  }
  const n = entries.length;
  const many = n > 1;
  let index = Math.min(Math.max(0, Math.trunc(start) || 0), n - 1);
  const history = new VisitHistory(index);
  let natural = { w: 0, h: 0 };
  let pane = { w: 0, h: 0 };
  let scale = 1;
  let off = { x: 0, y: 0 };
  let fitted = true;
  let drag: { id: number; x: number; y: number; ox: number; oy: number } | null = null;
  let full: (() => Promise<void>) | null = null;
  let loadTurn = 0;
  const fetching = new Set<string>();
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  let frame = 0;

  const tools =
    '<div class="vw-zoom">' +
    `<button type="button" id="vwOut" class="ghost sm" aria-label="${escapeHtml(text('view-zoom-out'))}" title="${titled('view-zoom-out', '−')}">${icon('minus')}</button>` +
    `<button type="button" id="vwPct" class="ghost sm" title="${titled('view-zoom-fit', '0 · 1')}">100%</button>` +
    `<button type="button" id="vwIn" class="ghost sm" aria-label="${escapeHtml(text('view-zoom-in'))}" title="${titled('view-zoom-in', '+')}">${icon('plus')}</button>` +
    '</div>' +
    stepTools(n) +
    '<button type="button" id="vwFull" class="ghost sm"></button>' +
    `<button type="button" id="vwCopy" class="ghost sm" title="${titled('view-copy', 'Ctrl+C')}">${icon('dup')}<span class="vw-label">${escapeHtml(text('view-copy'))}</span></button>` +
    externalTool();
  const body =
    '<div id="vwPan" class="vw-pan"><img id="vwImg" class="vw-photo" draggable="false" alt="">' +
    (many
      ? `<button type="button" id="vwSidePrev" class="vw-side prev" aria-label="${escapeHtml(text('view-prev'))}">‹</button>` +
        `<button type="button" id="vwSideNext" class="vw-side next" aria-label="${escapeHtml(text('view-next'))}">›</button>`
      : '') +
    '</div>';
  const strip = many
    ? `<div id="vwStrip" class="vw-strip" aria-label="${escapeHtml(text('view-strip'))}"><div class="vw-strip-in" style="width:${n * THUMB_EVERY + 2 * STRIP_MARGIN}px"></div></div>`
    : '';

  const el = openViewer({
    title: entries[index].name,
    sub: formatSize(entries[index].bytes),
    body,
    tools,
    extra: strip,
    onKey,
    onEscape: () => {
      if (!full) return false;
      setFull(false);
      return true;
    },
    onClose: () => {
      observer.disconnect();
      clearTimeout(idleTimer);
      cancelAnimationFrame(frame);
    },
  });
  const $ = <T extends HTMLElement>(id: string) => el.querySelector<T>(`#${id}`);
  const img = $<HTMLImageElement>('vwImg')!;
  const pan = $('vwPan')!;
  const stripEl = $('vwStrip');
  const stripIn = stripEl?.querySelector<HTMLElement>('.vw-strip-in') ?? null;

  // ------------------------------------------------ scale and position
  const known = () => natural.w > 0 && natural.h > 0;
  const fit = () => fitScale(natural.w, natural.h, pane.w, pane.h);

  function layout(): void {
    off = { x: axisOffset(natural.w, scale, pane.w, off.x), y: axisOffset(natural.h, scale, pane.h, off.y) };
    img.style.transform = `translate(${off.x}px, ${off.y}px) scale(${scale})`;
    $('vwPct')!.textContent = `${Math.round(scale * 100)}%`;
    pan.classList.toggle('can-pan', natural.w * scale > pane.w + 0.5 || natural.h * scale > pane.h + 0.5);
    $<HTMLButtonElement>('vwOut')!.disabled = !known() || scale <= fit() + 1e-6;
    $<HTMLButtonElement>('vwIn')!.disabled = !known() || scale >= MAX_SCALE - 1e-6;
  }

  function measure(): void {
    pane = { w: pan.clientWidth, h: pan.clientHeight };
  }

  function fitNow(): void {
    fitted = true;
    scale = fit();
    layout();
  }

  function zoomTo(target: number, px = pane.w / 2, py = pane.h / 2): void {
    if (!known()) return;
    const f = fit();
    const next = Math.min(MAX_SCALE, Math.max(f, target));
    off = { x: px - ((px - off.x) * next) / scale, y: py - ((py - off.y) * next) / scale };
    scale = next;
    fitted = Math.abs(scale - f) < 1e-4;
    layout();
  }

  function toggle(px?: number, py?: number): void {
    if (fitted) zoomTo(fit() < 1 ? 1 : 2, px, py);
    else fitNow();
  }

  function step(dir: 1 | -1): void {
    const to = dir > 0 ? stepIn(scale, fit()) : stepOut(scale, fit());
    if (to !== null) zoomTo(to);
  }

  // ------------------------------------------------ showing an item
  function show(i: number): void {
    index = i;
    const e = entries[i];
    const turn = ++loadTurn;
    natural = { w: 0, h: 0 };
    img.classList.add('is-loading');
    img.alt = e.name;
    img.onload = () => {
      if (turn !== loadTurn) return;
      natural = { w: img.naturalWidth, h: img.naturalHeight };
      img.style.width = `${natural.w}px`;
      img.style.height = `${natural.h}px`;
      measure();
      fitNow();
      img.classList.remove('is-loading');
      setViewerSub(`${formatSize(e.bytes)} · ${natural.w}×${natural.h}`);
    };
    img.onerror = () => {
      if (turn === loadTurn) setViewerSub(text('view-failed'));
    };
    img.src = fileUrl(e.path);
    setViewerTitle(e.name, formatSize(e.bytes));
    setStepCount(i, n);
    layout();
    if (many) {
      keepVisible();
      refreshStrip();
      for (const j of [(i - 1 + n) % n, (i + 1) % n]) new Image().src = fileUrl(entries[j].path);
    }
  }

  function go(i: number): void {
    const to = ((i % n) + n) % n;
    if (to === index) return;
    history.visit(to);
    show(to);
  }

  function travel(to: number | null): void {
    if (to !== null) show(to);
  }

  // ------------------------------------------------ strip
  function thumbSrc(path: string): string | null {
    if (!thumbCache.has(path)) return null;
    return thumbCache.get(path) || fileUrl(path);
  }

  function refreshStrip(): void {
    if (!stripEl || !stripIn) return;
    const [from, to] = stripRange(stripEl.scrollLeft, stripEl.clientWidth, n);
    for (const t of [...stripIn.querySelectorAll<HTMLElement>('.vw-thumb')]) {
      const i = Number(t.dataset.i);
      if (i < from || i > to) t.remove();
    }
    for (let i = from; i <= to; i += 1) {
      let t = stripIn.querySelector<HTMLButtonElement>(`.vw-thumb[data-i="${i}"]`);
      if (!t) {
        t = document.createElement('button');
        t.type = 'button';
        t.className = 'vw-thumb';
        t.dataset.i = String(i);
        t.title = entries[i].name;
        t.style.left = `${STRIP_MARGIN + i * THUMB_EVERY}px`;
        const im = document.createElement('img');
        im.alt = '';
        im.draggable = false;
        const src = thumbSrc(entries[i].path);
        if (src) im.src = src;
        t.appendChild(im);
        stripIn.appendChild(t);
      }
      t.classList.toggle('is-on', i === index);
    }
    loadThumbs();
  }

  function loadThumbs(): void {
    if (!stripEl || !stripIn) return;
    const centre = stripEl.scrollLeft + stripEl.clientWidth / 2;
    const wanted = [...stripIn.querySelectorAll<HTMLElement>('.vw-thumb')]
      .map((t) => Number(t.dataset.i))
      .filter((i) => !thumbCache.has(entries[i].path) && !fetching.has(entries[i].path))
      .sort((a, b) => Math.abs(STRIP_MARGIN + a * THUMB_EVERY + 35 - centre) - Math.abs(STRIP_MARGIN + b * THUMB_EVERY + 35 - centre));
    for (const i of wanted) {
      if (fetching.size >= THUMB_FETCHES) break;
      const path = entries[i].path;
      fetching.add(path);
      invoke<Uint8Array>('image_thumb', { path, size: thumbEdge() })
        .then(
          (png) => URL.createObjectURL(new Blob([png as BlobPart], { type: 'image/png' })),
          () => '',
        )
        .then((url) => {
          fetching.delete(path);
          rememberThumb(path, url);
          if (!el.isConnected) return;
          entries.forEach((e, j) => {
            if (e.path !== path) return;
            const im = stripIn.querySelector<HTMLImageElement>(`.vw-thumb[data-i="${j}"] img`);
            if (im) im.src = url || fileUrl(path);
          });
          if (viewerOpen()) loadThumbs();
        });
    }
  }

  function keepVisible(): void {
    if (!stripEl) return;
    const w = stripEl.clientWidth;
    const left = STRIP_MARGIN + index * THUMB_EVERY;
    if (left >= stripEl.scrollLeft && left + THUMB_EVERY <= stripEl.scrollLeft + w) return;
    const target = left - (w - THUMB_EVERY) / 2;
    const smooth = Math.abs(target - stripEl.scrollLeft) < 2 * w;
    stripEl.scrollTo({ left: target, behavior: smooth ? 'smooth' : 'auto' });
  }

  // ------------------------------------------------ full window, copy
  function setFull(on: boolean): void {
    el.classList.toggle('is-full', on);
    if (on && !full) full = holdMaximized();
    if (!on && full) {
      void full();
      full = null;
    }
    const b = $('vwFull')!;
    b.innerHTML = icon(on ? 'minimize' : 'maximize');
    const label = on ? `${text('view-restore')} (F · Esc)` : `${text('view-maximize')} (F)`;
    b.title = label;
    b.setAttribute('aria-label', label);
  }

  async function copyImage(): Promise<void> {
    try {
      const blob = await (await fetch(fileUrl(entries[index].path))).blob();
      let png = blob;
      if (blob.type !== 'image/png') {
        const bitmap = await createImageBitmap(blob);
        const canvas = document.createElement('canvas');
        canvas.width = bitmap.width;
        canvas.height = bitmap.height;
        canvas.getContext('2d')!.drawImage(bitmap, 0, 0);
        png = await new Promise<Blob>((resolve, reject) => canvas.toBlob((b) => (b ? resolve(b) : reject(new Error('png'))), 'image/png'));
      }
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
      showToast(text('view-copied'));
    } catch {
      showToast(text('view-copy-failed'));
    }
  }

  // ------------------------------------------------ keys and pointer
  function onKey(e: KeyboardEvent): void {
    const mod = e.ctrlKey || e.metaKey;
    let handled = true;
    if (e.key === 'BrowserBack' || (e.altKey && e.key === 'ArrowLeft')) travel(history.back());
    else if (e.key === 'BrowserForward' || (e.altKey && e.key === 'ArrowRight')) travel(history.forward());
    else if (mod && (e.key === 'c' || e.key === 'C')) void copyImage();
    else if (mod || e.altKey) handled = false;
    else if (e.key === 'ArrowLeft' || e.key === 'PageUp') go(index - 1);
    else if (e.key === 'ArrowRight' || e.key === 'PageDown' || e.key === ' ') go(index + 1);
    else if (e.key === 'Home') go(0);
    else if (e.key === 'End') go(n - 1);
    else if (e.key === '+' || e.key === '=') step(1);
    else if (e.key === '-' || e.key === '_') step(-1);
    else if (e.key === '0') fitNow();
    else if (e.key === '1') zoomTo(1);
    else if (e.key === 'f' || e.key === 'F') setFull(!full);
    else handled = false;
    if (handled) e.preventDefault();
  }

  const point = (e: MouseEvent) => {
    const r = pan.getBoundingClientRect();
    return [e.clientX - r.left, e.clientY - r.top] as const;
  };
  const onButton = (e: Event) => !!(e.target as Element).closest('button');

  pan.addEventListener('dblclick', (e) => {
    if (!onButton(e)) toggle(...point(e));
  });
  pan.addEventListener(
    'wheel',
    (e) => {
      e.preventDefault();
      const delta = e.deltaY * (e.deltaMode === 1 ? 16 : 1);
      zoomTo(scale * Math.exp(-delta * 0.0015), ...point(e));
    },
    { passive: false },
  );
  pan.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || onButton(e) || !pan.classList.contains('can-pan')) return;
    pan.setPointerCapture(e.pointerId);
    pan.classList.add('is-dragging');
    drag = { id: e.pointerId, x: e.clientX, y: e.clientY, ox: off.x, oy: off.y };
  });
  pan.addEventListener('pointermove', (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    off = { x: drag.ox + e.clientX - drag.x, y: drag.oy + e.clientY - drag.y };
    layout();
  });
  const endDrag = (e: PointerEvent) => {
    if (!drag || e.pointerId !== drag.id) return;
    drag = null;
    pan.classList.remove('is-dragging');
  };
  pan.addEventListener('pointerup', endDrag);
  pan.addEventListener('pointercancel', endDrag);
  el.addEventListener('mouseup', (e) => {
    if (e.button === 3) travel(history.back());
    else if (e.button === 4) travel(history.forward());
    else return;
    e.preventDefault();
  });
  el.addEventListener('pointermove', (e) => {
    el.classList.add('ui-on');
    clearTimeout(idleTimer);
    const rest = () => {
      const over = document.elementFromPoint(e.clientX, e.clientY);
      if (over?.closest('.vw-head, .vw-strip') && viewerOpen()) idleTimer = setTimeout(rest, UI_IDLE_MS);
      else el.classList.remove('ui-on');
    };
    idleTimer = setTimeout(rest, UI_IDLE_MS);
  });

  el.addEventListener('click', (e) => {
    const t = e.target as Element;
    const b = t.closest<HTMLElement>('button');
    if (!b) return;
    switch (b.id) {
      case 'vwPrev':
      case 'vwSidePrev':
        go(index - 1);
        return;
      case 'vwNext':
      case 'vwSideNext':
        go(index + 1);
        return;
      case 'vwOut':
        step(-1);
        return;
      case 'vwIn':
        step(1);
        return;
      case 'vwPct':
        toggle();
        return;
      case 'vwFull':
        setFull(!full);
        return;
      case 'vwCopy':
        void copyImage();
        return;
      case 'vwExternal':
        invoke('open_file', { path: entries[index].path }).catch(showError);
        return;
    }
    if (b.classList.contains('vw-thumb')) go(Number(b.dataset.i));
  });

  stripEl?.addEventListener('scroll', () => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(refreshStrip);
  });
  stripEl?.addEventListener(
    'wheel',
    (e) => {
      if (Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
      e.preventDefault();
      stripEl.scrollLeft += e.deltaY * (e.deltaMode === 1 ? 16 : 1);
    },
    { passive: false },
  );

  const observer = new ResizeObserver(() => {
    measure();
    if (fitted) fitNow();
    else layout();
    refreshStrip();
  });
  observer.observe(pan);

  setFull(false);
  measure();
  show(index);
}
