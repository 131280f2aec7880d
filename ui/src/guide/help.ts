// The help viewer: the guide in a modal dialog with chapter tabs, search, pager,
// zoomable screenshots and the same chapter on the documentation site.
import sprite from 'virtual:zelto-sprite';
import { escapeHtml } from '../common/format';
import { icon } from '../common/icons';
import { invoke } from '../port';
import { appState } from '../common/state';
import { text } from '../common/text';
import { showError } from '../common/toast';
import { chipIcons, parseSprite, type Sprite } from './chips';
import { drawFigure } from './figures';
import { chapterSequence, parseGuide, type Chapter } from './parse';
import { renderChapter, searchText, type RenderContext } from './render';
import { loadGuide, screenshotFor } from './sources';

let parsedSprite: Sprite | null = null;

function spriteIcons(): Sprite {
  parsedSprite ??= parseSprite(sprite);
  return parsedSprite;
}

function language(): string {
  return appState.info?.locale ?? 'en';
}

function dismiss(dlg: HTMLDialogElement): void {
  // The toast may be shown inside the viewer; it goes back to the page.
  const toast = document.getElementById('toast');
  if (toast && dlg.contains(toast)) document.body.appendChild(toast);
  if (dlg.open) dlg.close();
  dlg.remove();
}

export function closeHelp(): void {
  const dlg = document.getElementById('helpView') as HTMLDialogElement | null;
  if (dlg) dismiss(dlg);
}

function tabsHtml(parts: { title: string; chapters: Chapter[] }[]): string {
  return parts
    .map(
      (p) =>
        (p.title ? `<p class="help-part">${escapeHtml(p.title)}</p>` : '') +
        p.chapters
          .map(
            (c) =>
              `<button type="button" class="set-tab" role="tab" aria-selected="false" tabindex="-1" data-chapter="${escapeHtml(c.id)}">${escapeHtml(c.title)}</button>`,
          )
          .join(''),
    )
    .join('');
}

function pagerLink(cls: string, label: string, c: Chapter | undefined): string {
  if (!c) return '<span></span>';
  return (
    `<a href="#${escapeHtml(c.id)}" class="${cls}" data-chapter="${escapeHtml(c.id)}">` +
    `<small>${escapeHtml(text(label))}</small><span>${escapeHtml(c.title)}</span></a>`
  );
}

/** The zoom layer over the viewer: a larger copy of one screenshot. */
function openZoom(dlg: HTMLDialogElement, img: HTMLImageElement | null): void {
  if (!img) return;
  const layer = document.createElement('div');
  layer.className = 'man-zoom';
  const copy = document.createElement('img');
  copy.src = img.src;
  copy.alt = img.alt;
  layer.appendChild(copy);
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    remove();
  };
  const remove = () => {
    layer.remove();
    window.removeEventListener('keydown', onKey, true);
  };
  layer.addEventListener('click', (e) => {
    e.stopPropagation();
    remove();
  });
  window.addEventListener('keydown', onKey, true);
  dlg.appendChild(layer);
}

export async function openHelp(chapter?: string): Promise<void> {
  const lang = language();
  const guide = parseGuide(await loadGuide(lang));
  const seq = chapterSequence(guide);
  if (!seq.length) return;
  closeHelp();

  const ctx: RenderContext = {
    chips: chipIcons(appState.info?.texts ?? {}, spriteIcons()),
    text,
    shot: (id) => screenshotFor(lang, id),
    figure: (id) => drawFigure(id, { text, lang, sprite: spriteIcons() }),
  };
  const search = new Map(seq.map(({ chapter: c }) => [c.id, searchText(c).toLowerCase()]));
  const title = guide.title || text('help-title');
  const ph = escapeHtml(text('help-search'));
  document.body.insertAdjacentHTML(
    'beforeend',
    `<dialog id="helpView" class="settings help" aria-labelledby="helpHead" aria-label="${escapeHtml(title)}">` +
      `<header><h2 id="helpHead">${icon('help')}<span>${escapeHtml(title)}</span></h2>` +
      `<input id="helpSearch" class="help-search" type="search" placeholder="${ph}" aria-label="${ph}" spellcheck="false">` +
      `<button type="button" id="helpWeb" class="ghost sm help-web">${icon('external')}<span>${escapeHtml(text('help-web'))}</span></button>` +
      `<button type="button" id="helpClose" class="x" aria-label="${escapeHtml(text('btn-close'))}">×</button></header>` +
      `<div class="set-body"><nav class="set-tabs help-nav" role="tablist" aria-orientation="vertical">${tabsHtml(guide.parts)}` +
      `<p id="helpNone" class="help-none" hidden>${escapeHtml(text('help-no-match'))}</p></nav>` +
      '<article id="helpPane" class="set-pane help-doc man-doc" role="tabpanel" tabindex="-1"></article></div></dialog>',
  );
  const dlg = document.getElementById('helpView') as HTMLDialogElement;
  const pane = dlg.querySelector<HTMLElement>('#helpPane')!;
  const nav = dlg.querySelector<HTMLElement>('.help-nav')!;
  const input = dlg.querySelector<HTMLInputElement>('#helpSearch')!;
  let current = seq[0].chapter.id;

  const show = (id: string) => {
    const at = Math.max(
      0,
      seq.findIndex((s) => s.chapter.id === id),
    );
    const { chapter: c, part } = seq[at];
    current = c.id;
    let selected: HTMLElement | null = null;
    nav.querySelectorAll<HTMLElement>('[role="tab"]').forEach((tab) => {
      const on = tab.dataset.chapter === c.id;
      tab.setAttribute('aria-selected', String(on));
      tab.tabIndex = on ? 0 : -1;
      if (on) selected = tab;
    });
    (selected as HTMLElement | null)?.scrollIntoView?.({ block: 'nearest' });
    const r = renderChapter(c, ctx);
    pane.innerHTML =
      (part ? `<p class="man-eyebrow">${escapeHtml(part)}</p>` : '') +
      `<h2>${escapeHtml(c.title)}</h2>` +
      (r.lead !== null ? `<p class="man-lead">${r.lead}</p>` : '') +
      r.html +
      `<nav class="man-pager">${pagerLink('man-pager__prev', 'help-prev', seq[at - 1]?.chapter)}` +
      `${pagerLink('man-pager__next', 'help-next', seq[at + 1]?.chapter)}</nav>`;
    pane.scrollTop = 0;
  };

  const filter = () => {
    const q = input.value.trim().toLowerCase();
    let any = false;
    let heading: HTMLElement | null = null;
    let headingSeen = false;
    const closeHeading = () => {
      if (heading) heading.hidden = !headingSeen;
    };
    for (const el of Array.from(nav.children) as HTMLElement[]) {
      if (el.classList.contains('help-part')) {
        closeHeading();
        heading = el;
        headingSeen = false;
      } else if (el.dataset.chapter) {
        const visible = !q || (search.get(el.dataset.chapter) ?? '').includes(q);
        el.hidden = !visible;
        if (visible) {
          any = true;
          headingSeen = true;
        }
      }
    }
    closeHeading();
    dlg.querySelector<HTMLElement>('#helpNone')!.hidden = any;
    // The list keeps a Tab stop when the chosen chapter is filtered out.
    const shown = Array.from(nav.querySelectorAll<HTMLElement>('[role="tab"]:not([hidden])'));
    if (shown.length && !shown.some((t) => t.tabIndex === 0)) shown[0].tabIndex = 0;
  };

  // One Tab stop for the chapter list; the arrows, Home and End move through it.
  nav.addEventListener('keydown', (e) => {
    const tabs = Array.from(nav.querySelectorAll<HTMLElement>('[role="tab"]:not([hidden])'));
    const at = tabs.indexOf(document.activeElement as HTMLElement);
    if (at < 0 || !tabs.length) return;
    let to = -1;
    if (e.key === 'ArrowDown' || e.key === 'ArrowRight') to = (at + 1) % tabs.length;
    else if (e.key === 'ArrowUp' || e.key === 'ArrowLeft') to = (at - 1 + tabs.length) % tabs.length;
    else if (e.key === 'Home') to = 0;
    else if (e.key === 'End') to = tabs.length - 1;
    if (to < 0) return;
    e.preventDefault();
    show(tabs[to].dataset.chapter!);
    tabs[to].focus();
  });
  input.addEventListener('input', filter);
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    const first = nav.querySelector<HTMLElement>('[role="tab"]:not([hidden])');
    if (first?.dataset.chapter) show(first.dataset.chapter);
  });
  dlg.addEventListener('click', (e) => {
    const target = e.target as Element;
    if (target.closest('#helpClose')) {
      dismiss(dlg);
      return;
    }
    if (target.closest('#helpWeb')) {
      invoke('open_site', { page: 'docs', lang, chapter: current }).catch(showError);
      return;
    }
    const zoom = target.closest<HTMLElement>('[data-zoom]');
    if (zoom) {
      openZoom(dlg, zoom.querySelector('img'));
      return;
    }
    const link = target.closest<HTMLElement>('[data-chapter]');
    if (link?.dataset.chapter) {
      e.preventDefault();
      show(link.dataset.chapter);
    }
  });
  // Escape closes the dialog; it leaves the page with it.
  dlg.addEventListener('close', () => dismiss(dlg));

  dlg.showModal();
  show(chapter ?? seq[0].chapter.id);
  nav.querySelector<HTMLElement>('[aria-selected="true"]')?.focus();
}
