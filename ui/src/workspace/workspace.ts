// The workspace: side bar, stage (ring chart, treemap or list), panel with
// the selected category's folders and the file inspector.
import { aiReady } from '../settings/aicard';
import { wireAsk } from '../dialogs/ask';
import { openBatchRename } from '../dialogs/batchrename';
import { discChart, sizeCentre, type DiscItem } from '../map/disc';
import { baseName, catColor, escapeHtml, formatCount, formatDate, formatSize, formatTime, parentPath, siblingPath } from '../common/format';
import { openHolding } from '../dialogs/holding';
import { openExport } from '../dialogs/export';
import { openShare } from '../dialogs/share';
import { driveMarkup, driveOf } from '../home/home';
import { openDuplicates } from '../dialogs/duplicates';
import { codecNames } from '../viewers/codecs';
import { icon } from '../common/icons';
import { guideOpen } from '../common/layers';
import { musicPlayerOpen } from '../music/player';
import { openMediaEntry, openMediaFolder, playInPlayer } from '../viewers/media';
import { crumbsOf } from './nav';
import { openHistory } from '../dialogs/history';
import { fileUrl, invoke, listen } from '../port';
import { openClueFix, openFolderFix, openRulesEditor } from '../dialogs/rules';
import { openRelocate } from '../dialogs/relocate';
import { openRename } from '../dialogs/renamedialog';
import { loadPresets, openPreset, presetsBar, presetState, wirePresetsBar } from '../dialogs/presets';
import { rememberPlace } from './place';
import { openSchedules } from '../dialogs/schedules';
import { screens } from '../common/screens';
import { categorySegments, folderSegments } from '../map/segments';
import { appState } from '../common/state';
import { nextSort, tableRows, type TableFilter } from '../map/tables';
import { categoryIds, categoryName, clueLabel, errorText, text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';
import { treemapView, type TreemapItem } from '../map/treemap';
import { allTopFolders, categoryOf, type CategoryView, type Entry, type FileFacts, type FolderListing, type FolderView, type ScanView } from '../view';
import { viewerOpen } from '../viewers/viewer';
import { navHistory, viewState, type StageView } from './viewstate';

export interface WorkActions {
  openFolder(root: string): unknown;
  scanRoot(root: string, fresh?: boolean): unknown;
  openSettings(tab?: string): void;
}

let actions: WorkActions = {
  openFolder: () => undefined,
  scanRoot: () => undefined,
  openSettings: () => {},
};

const FOLDER_ROWS = 200;
const PANEL_ROWS = 12;
const TREEMAP_FOLDERS = 14;
const INSPECT_ROWS = 200;

function $(id: string): HTMLElement | null {
  return document.getElementById(id);
}

function map(): ScanView | null {
  return appState.scan;
}

// ---------------------------------------------------------------- skeleton

const LIBRARY: [string, string, string][] = [
  ['historyBtn', 'clock', 'ws-history'],
  ['dupBtn', 'dup', 'ws-duplicates'],
  ['holdBtn', 'box', 'ws-holding'],
  ['shareBtn', 'share', 'share-title'],
  ['rulesBtn', 'tag', 'rules-title'],
  ['schedBtn', 'clock', 'ws-schedules'],
  ['aiSetBtn', 'ai', 'ai-settings'],
  ['settingsBtn', 'settings', 'ws-settings'],
];

function skeleton(): string {
  const lib = LIBRARY.map(
    ([id, ic, t]) =>
      `<button type="button" id="${id}" class="lib-btn">${icon(ic)}<span data-t="${t}"></span>` +
      `${id === 'aiSetBtn' ? '<i id="aiDot" class="dot" aria-hidden="true"></i>' : ''}</button>`,
  ).join('');
  const views = (['map', 'treemap', 'list'] as StageView[])
    .map((v) => `<button type="button" data-view="${v}" data-t-aria="view-${v}" aria-label="${escapeHtml(text(`view-${v}`))}" aria-pressed="false">${icon(v === 'map' ? 'scan' : v === 'treemap' ? 'box' : 'textbox')}</button>`)
    .join('');
  // The side bar scrolls as one piece, so many drives never push the purposes or the
  // library out of reach; the stage head puts its tools on a second line when needed.
  return (
    '<aside class="side"><div class="side-scroll">' +
    `<section><h4 data-t="ws-drives"></h4><div id="sideDrives" class="side-drives"></div></section>` +
    '<section id="sideScan" class="side-scan" hidden></section>' +
    `<section><h4 data-t="ws-purposes"></h4><div id="sideCats" class="side-cats"></div></section></div>` +
    `<section class="library"><h4 data-t="ws-library"></h4>${lib}</section></aside>` +
    '<section class="stage"><div class="stage-head"><div class="head-path">' +
    `<button type="button" id="backBtn" class="icon-btn" disabled>‹</button>` +
    `<button type="button" id="fwdBtn" class="icon-btn" disabled>›</button>` +
    '<nav id="crumbs" class="crumbs"></nav></div><div class="head-tools"><span id="workTotals" class="totals"></span>' +
    `<button type="button" id="workPickBtn" class="icon-btn">${icon('folder')}</button>` +
    `<div id="viewSeg" class="seg" role="group">${views}</div>` +
    `<button type="button" id="rescanBtn" class="ghost">${icon('scan')}<span data-t="act-rescan"></span></button>` +
    '</div></div><div id="stageBody" class="stage-body"></div></section>' +
    '<aside id="panel" class="panel"></aside>' +
    '<div id="presets" class="presets"></div>' +
    '<form id="aiForm" class="ai-form" autocomplete="off">' +
    `${icon('ai')}<input id="aiInput" type="text" data-t-ph="ai-placeholder" data-t-aria="ask-ai">` +
    '<span id="aiStatus" class="ai-status"></span>' +
    `<label id="aiScope" class="check" hidden><input type="checkbox" id="aiAll"> <span data-t="ai-all"></span></label>` +
    `<button type="submit" class="primary" data-t="ai-make-plan"></button></form>`
  );
}

// ---------------------------------------------------------------- selection

export function clearSelection(): void {
  viewState.cat = null;
  viewState.folder = null;
  viewState.listing = null;
  viewState.insList = null;
  viewState.file = null;
  viewState.inspect = null;
}

function foldersOfCat(view: ScanView, cat: string | null): FolderView[] {
  if (cat === 'all') return allTopFolders(view);
  return view.categories.find((c) => c.id === cat)?.top ?? [];
}

function selectCategory(id: string): void {
  const view = map();
  if (!view) return;
  if (id === 'all') {
    const all = allTopFolders(view);
    viewState.cat = 'all';
    if (!all.some((f) => f.path === viewState.folder?.path)) setFolder(all[0] ?? null);
  } else {
    if (!view.categories.some((c) => c.id === id)) return;
    viewState.cat = id;
    setFolder(foldersOfCat(view, id)[0] ?? null);
  }
  renderWorkspace();
}

function setFolder(folder: FolderView | null): void {
  if (folder?.path !== viewState.folder?.path) {
    viewState.file = null;
    viewState.inspect = null;
    viewState.insList = null;
  }
  viewState.folder = folder;
}

export function navigateTo(path: string): void {
  const view = map();
  if (view && path !== view.root && !viewState.scanning) actions.openFolder(path);
}

export function selectFolder(path: string, enter = false): void {
  const view = map();
  if (!view) return;
  if (enter && viewState.folder?.path === path) {
    navigateTo(path);
    return;
  }
  if (viewState.cat === 'all') {
    setFolder(allTopFolders(view).find((f) => f.path === path) ?? viewState.folder);
  } else {
    const cat = categoryOf(view, path);
    if (!cat) return;
    viewState.cat = cat.id;
    setFolder(cat.top.find((f) => f.path === path) ?? null);
  }
  renderWorkspace();
}

// ---------------------------------------------------------------- head

export function crumbsMarkup(path: string): string {
  const crumbs = crumbsOf(path);
  const chev = '<span class="chev" aria-hidden="true">›</span>';
  const up =
    crumbs.length > 1
      ? `<button type="button" class="crumb-up" data-crumb="${escapeHtml(crumbs[crumbs.length - 2].path)}" title="${escapeHtml(text('act-up'))}">↑</button>`
      : '';
  const parts = crumbs.map((c, i) =>
    i === crumbs.length - 1
      ? `<strong class="crumb" title="${escapeHtml(c.path)}">${escapeHtml(c.name)}</strong>`
      : `<span class="crumb-part">${i > 0 ? chev : ''}<button type="button" class="crumb" data-crumb="${escapeHtml(c.path)}">${escapeHtml(c.name)}</button></span>`,
  );
  // Stands for the middle crumbs that make room for the current folder.
  const gap = crumbs.length > 2 ? `<span class="crumb-gap" hidden>${chev}<span title="${escapeHtml(crumbs[crumbs.length - 2].path)}">…</span></span>` : '';
  if (crumbs.length === 1) return up + parts[0];
  return up + parts[0] + gap + parts.slice(1, -1).join('') + chev + parts[parts.length - 1];
}

/**
 * Hides middle crumbs, the earliest first, behind one "…" until the path fits, so the
 * current folder's name is never cut; a name too long even then wraps.
 */
export function fitCrumbs(el: HTMLElement): void {
  const middle = [...el.querySelectorAll<HTMLElement>(':scope > .crumb-part')].slice(1);
  const gap = el.querySelector<HTMLElement>(':scope > .crumb-gap');
  middle.forEach((m) => (m.hidden = false));
  if (!gap) return;
  gap.hidden = true;
  // Measured with the current name on one line, which it keeps whenever it can.
  el.classList.add('is-fitting');
  for (const m of middle) {
    if (el.scrollWidth <= el.clientWidth) break;
    m.hidden = true;
    gap.hidden = false;
  }
  el.classList.remove('is-fitting');
}

export function showCrumbs(path: string): void {
  const el = $('crumbs');
  if (!el) return;
  el.innerHTML = crumbsMarkup(path);
  // Focus lands here after a scan: a screen reader then says which folder is shown.
  el.setAttribute('aria-label', path);
  fitCrumbs(el);
}

function renderHead(view: ScanView): void {
  showCrumbs(view.root);
  const totals = $('workTotals');
  if (totals) {
    totals.textContent = view.unknown
      ? text('unknown-totals')
      : textWith('ws-total', { total: formatSize(view.total_bytes), classified: formatSize(view.total_bytes - view.other_bytes) }) +
        (view.fast ? ` · ${text('scan-fast-used')}` : '');
  }
  const rescan = $('rescanBtn');
  if (rescan) {
    rescan.classList.toggle('is-stale', viewState.stale || view.unknown);
    rescan.title = text(view.unknown ? 'act-scan-tip' : 'act-rescan-tip');
  }
  document.querySelectorAll<HTMLButtonElement>('#viewSeg button[data-view]').forEach((b) => {
    b.setAttribute('aria-pressed', String(b.dataset.view === viewState.view));
    b.disabled = view.unknown;
    b.title = text(b.dataset.view === 'map' ? 'map-by-cat' : b.dataset.view === 'treemap' ? 'treemap-hint' : 'list-sec-files');
  });
  const { list, pos } = navHistory;
  const edge = (btn: HTMLButtonElement | null, to: number, id: string) => {
    if (!btn) return;
    const there = list[to];
    btn.disabled = there === undefined;
    const label = there === undefined ? text(id) : `${text(id)} · ${baseName(there)}`;
    btn.title = label;
    btn.setAttribute('aria-label', label);
  };
  edge($('backBtn') as HTMLButtonElement | null, pos - 1, 'act-back');
  edge($('fwdBtn') as HTMLButtonElement | null, pos + 1, 'act-forward');
}

// ---------------------------------------------------------------- side bar

function sameDay(a: Date, b: Date): boolean {
  return a.toDateString() === b.toDateString();
}

export function renderSide(): void {
  const view = map();
  const drives = $('sideDrives');
  if (drives) {
    const on = view ? driveOf(view.root, appState.drives) : undefined;
    drives.innerHTML = appState.drives.map((d) => driveMarkup(d, d === on ? 'side-drive is-on' : 'side-drive')).join('');
  }
  const head = $('sideScan');
  if (head) {
    head.hidden = !view;
    if (view) {
      const name = baseName(view.root) || view.root;
      const when = new Date(view.scanned_at * 1000);
      const time = sameDay(when, new Date())
        ? when.toLocaleTimeString(appState.info?.locale, { hour: '2-digit', minute: '2-digit' })
        : formatTime(view.scanned_at);
      head.innerHTML =
        `<div class="side-root">${icon('logo')}<strong>${escapeHtml(name)}</strong>` +
        `<span class="side-size">${escapeHtml(view.unknown ? '–' : formatSize(view.total_bytes))}</span></div>` +
        (name !== view.root ? `<div class="side-path mono">${escapeHtml(view.root)}</div>` : '') +
        (view.unknown
          ? `<p class="side-note">${escapeHtml(text('unknown-side'))}</p>`
          : `<p class="side-time" title="${escapeHtml(when.toLocaleString(appState.info?.locale))}">${escapeHtml(time)}` +
            (view.updated_at
              ? ` · <span title="${escapeHtml(text('scan-updated-tip'))}">${escapeHtml(textWith('scan-updated', { time: formatTime(view.updated_at) }))}</span>`
              : view.cached
                ? ` · ${escapeHtml(text('scan-cached'))}`
                : '') +
            '</p>' +
            (view.categories.length
              ? `<button type="button" id="sideAll" class="side-all" title="${escapeHtml(text('side-all-tip'))}" aria-pressed="${viewState.cat === 'all'}">${escapeHtml(text('side-all'))}</button>`
              : '')) +
        (view.network ? `<p class="side-note">${escapeHtml(text('scan-network-note'))}</p>` : '');
    }
  }
  const cats = $('sideCats');
  if (cats) {
    cats.innerHTML = categoryIds()
      .map((id) => {
        const c = view?.categories.find((x) => x.id === id);
        const on = viewState.cat === id ? ' is-on' : '';
        return (
          `<button type="button" class="side-cat${on}" data-cat="${escapeHtml(id)}" style="--cc:${catColor(id)}"${c ? '' : ' disabled'}>` +
          `${icon(id)}<span class="side-cat-name">${escapeHtml(categoryName(id))}</span>` +
          `<span class="side-size">${escapeHtml(c ? formatSize(c.bytes) : '–')}</span></button>`
        );
      })
      .join('');
  }
  $('aiDot')?.classList.toggle('is-on', aiReady(appState.ai));
}

// ---------------------------------------------------------------- stage: map

function mapItems(view: ScanView): { items: DiscItem[]; hot: string | null } {
  if (viewState.mapBy === 'dir') return { items: folderSegments(view), hot: viewState.folder?.path ?? null };
  return { items: categorySegments(view), hot: viewState.cat === 'all' ? null : viewState.cat };
}

function mapStage(view: ScanView): string {
  const { items, hot } = mapItems(view);
  const by = (['cat', 'dir'] as const)
    .map((v) => `<button type="button" data-map-by="${v}" aria-pressed="${viewState.mapBy === v}">${escapeHtml(text(`map-by-${v}`))}</button>`)
    .join('');
  const legend = items
    .map((it) => {
      const folder = !!it.enter;
      const disabled = viewState.mapBy === 'cat' ? it.id === 'other' : !folder;
      const data = folder ? `data-enter="${escapeHtml(it.enter!)}"` : `data-cat="${escapeHtml(it.id)}"`;
      return (
        `<button type="button" class="legend${it.id === hot ? ' is-on' : ''}" ${data}${disabled ? ' disabled' : ''}>` +
        `<i class="swatch${it.dim ? ' dim' : ''}" style="background:${escapeHtml(it.color ?? catColor(it.id))}"></i>` +
        `<span class="legend-name">${escapeHtml(it.label)}</span><span class="legend-size">${escapeHtml(formatSize(it.value))}</span></button>`
      );
    })
    .join('');
  return (
    `<div class="map-view"><div class="seg map-by" role="group">${by}</div>` +
    `<div class="map-disc is-live">${discChart(items, sizeCentre(view.total_bytes), { hot, spin: 40, key: 'work-disc' })}</div>` +
    `<div class="legends">${legend}</div></div>`
  );
}

// ---------------------------------------------------------------- stage: treemap

export function treemapItems(view: ScanView): TreemapItem[] {
  const items: TreemapItem[] = view.categories.map((c) => {
    const top = c.top.slice(0, TREEMAP_FOLDERS);
    const children: TreemapItem['children'] = top.map((f) => ({ id: f.path, label: f.name, value: f.bytes, path: f.path }));
    const loose = c.loose?.bytes ?? 0;
    if (c.loose && loose > 0) children.push({ id: 'loose', label: textWith('loose-row', { count: formatCount(c.loose.files) }), value: loose });
    const rest = c.bytes - top.reduce((s, f) => s + f.bytes, 0) - loose;
    if (rest > c.bytes * 0.02) children.push({ id: 'rest', label: '…', value: rest });
    return { id: c.id, label: categoryName(c.id), value: c.bytes, children };
  });
  if (view.other_bytes > 0) {
    const label = text('cat-other');
    items.push({ id: 'other', label, value: view.other_bytes, children: [{ id: 'other', label, value: view.other_bytes }] });
  }
  return items;
}

function treemapStage(view: ScanView): string {
  const hot = viewState.cat === 'all' ? null : viewState.cat;
  return (
    `<div class="tm-view">${treemapView(treemapItems(view), hot, viewState.folder?.path ?? null, text('act-enter'))}` +
    `<p class="hint">${escapeHtml(text('treemap-hint'))}</p></div>`
  );
}

// ---------------------------------------------------------------- stage: list

interface FolderRow {
  cat: CategoryView;
  folder: FolderView;
}

function folderRows(view: ScanView): FolderRow[] {
  return view.categories
    .flatMap((cat) => cat.top.map((folder) => ({ cat, folder })))
    .sort((a, b) => b.folder.bytes - a.folder.bytes);
}

const FOLDER_COLS: [string, string][] = [
  ['cat', 'col-purpose'],
  ['name', 'col-folder'],
  ['size', 'col-size'],
  ['modified', 'col-modified'],
];
const FILE_COLS: [string, string][] = [
  ['name', 'col-name'],
  ['kind', 'col-kind'],
  ['size', 'col-size'],
  ['modified', 'col-modified'],
];

function headMarkup(table: 'folders' | 'files', cols: [string, string][]): string {
  const f = viewState.filters[table];
  return cols
    .map(([key, t]) => {
      const sorted = f.key === key ? (f.dir === 'asc' ? 'ascending' : 'descending') : 'none';
      const sortBtn = `<button type="button" class="th-sort" data-sort="${key}">${escapeHtml(text(t))}</button>`;
      if (key !== 'name') return `<th aria-sort="${sorted}">${sortBtn}</th>`;
      const anchor = (a: 'start' | 'end') =>
        `<button type="button" class="anchor" data-anchor="${a}" aria-pressed="${f.anchor === a}" title="${escapeHtml(text(`filter-${a}-tip`))}">${escapeHtml(text(`filter-${a}`))}</button>`;
      return (
        `<th aria-sort="${sorted}">${sortBtn}<span class="filter">` +
        `<input type="text" data-filter="${table}" value="${escapeHtml(f.text)}" placeholder="${escapeHtml(text('filter-ph'))}" aria-label="${escapeHtml(text('filter-ph'))}">` +
        `<button type="button" class="filter-clear" data-clear="${table}" title="${escapeHtml(text('filter-clear'))}" aria-label="${escapeHtml(text('filter-clear'))}">×</button>` +
        `${anchor('start')}${anchor('end')}</span></th>`
      );
    })
    .join('');
}

/** A long path cut in its middle: the head gives way first, the last part stays readable. */
export function middlePath(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'), path.length - 28);
  const at = Math.max(0, Math.min(cut, path.length - 1));
  return (
    `<span class="mid-path mono" title="${escapeHtml(path)}"><span class="mid-a">${escapeHtml(path.slice(0, at))}</span>` +
    `<span class="mid-b">${escapeHtml(path.slice(at))}</span></span>`
  );
}

function countLabel(shown: number, total: number): string {
  return shown === total ? formatCount(shown) : `${formatCount(shown)} / ${formatCount(total)}`;
}

function folderBody(view: ScanView): { rows: string; count: string } {
  const all = folderRows(view);
  const f = viewState.filters.folders;
  const rows = tableRows(all, f, (r) => r.folder.name, (r, key) => folderValue(r, key), appState.info?.locale);
  const shown = rows.slice(0, FOLDER_ROWS);
  const html = shown.length
    ? shown
        .map(({ cat, folder }) => {
          const on = folder.path === viewState.folder?.path ? ' is-on' : '';
          return (
            `<tr class="row${on}" data-path="${escapeHtml(folder.path)}" tabindex="0" style="--cc:${catColor(cat.id)}">` +
            `<td class="cat-cell">${icon(cat.id)}${escapeHtml(categoryName(cat.id))}</td>` +
            `<td class="name-cell"><strong title="${escapeHtml(folder.name)}">${escapeHtml(folder.name)}</strong>${middlePath(folder.path)}</td>` +
            `<td class="num">${escapeHtml(formatSize(folder.bytes))}</td><td class="num">${escapeHtml(formatDate(folder.newest))}</td>` +
            `<td><button type="button" class="enter-btn" data-enter="${escapeHtml(folder.path)}" title="${escapeHtml(text('act-enter'))}" aria-label="${escapeHtml(text('act-enter'))}">›</button></td></tr>`
          );
        })
        .join('')
    : `<tr><td colspan="5" class="empty">${escapeHtml(text('filter-none'))}</td></tr>`;
  return { rows: html, count: countLabel(shown.length, all.length) };
}

function folderValue(r: FolderRow, key: string): string | number | null {
  switch (key) {
    case 'cat':
      return categoryName(r.cat.id);
    case 'name':
      return r.folder.name;
    case 'size':
      return r.folder.bytes;
    default:
      return r.folder.newest;
  }
}

function childOf(view: ScanView, path: string) {
  return view.children.find((c) => c.path === path);
}

function kindIcon(kind: string): string {
  switch (kind) {
    case 'folder':
      return 'library';
    case 'image':
      return 'photo';
    case 'text':
    case 'subtitle':
      return 'work';
    case 'audio':
      return 'music';
    case 'video':
      return 'movie';
    default:
      return 'scan';
  }
}

function entryKindText(view: ScanView, e: Entry): string {
  if (e.is_dir) {
    const purpose = childOf(view, e.path)?.purpose;
    return purpose ? categoryName(purpose) : text('kind-other');
  }
  return text(`kind-${e.kind}`);
}

function entrySize(view: ScanView, e: Entry): number | null {
  if (e.is_dir) return childOf(view, e.path)?.bytes ?? null;
  return e.bytes;
}

function thumb(e: Entry): string {
  if (e.kind === 'image') return `<img class="thumb" loading="lazy" alt="" src="${escapeHtml(fileUrl(e.path))}">`;
  return icon(kindIcon(e.kind));
}

function fileBody(view: ScanView, listing: FolderListing): { rows: string; count: string } {
  const f = viewState.filters.files;
  const rows = tableRows(
    listing.entries,
    f,
    (e) => e.name,
    (e, key) => (key === 'name' ? e.name : key === 'kind' ? entryKindText(view, e) : key === 'size' ? entrySize(view, e) : e.modified),
    appState.info?.locale,
  );
  const html = rows.length
    ? rows
        .map((e) => {
          const size = entrySize(view, e);
          const on = e.path === viewState.file ? ' is-on' : '';
          return (
            `<tr class="row${on}" data-entry="${escapeHtml(e.path)}" data-dir="${e.is_dir}" tabindex="0">` +
            `<td class="name-cell"><span class="file-name" title="${escapeHtml(e.name)}">${thumb(e)}<span>${escapeHtml(e.name)}</span></span></td>` +
            `<td>${escapeHtml(entryKindText(view, e))}</td>` +
            `<td class="num">${escapeHtml(size === null ? '–' : formatSize(size))}</td>` +
            `<td class="num">${escapeHtml(formatDate(e.modified))}</td><td>${e.is_dir ? '›' : ''}</td></tr>`
          );
        })
        .join('')
    : `<tr><td colspan="5" class="empty">${escapeHtml(text(listing.entries.length ? 'filter-none' : 'files-empty'))}</td></tr>`;
  return { rows: html, count: countLabel(rows.length, listing.entries.length) };
}

function tableMarkup(table: 'folders' | 'files', title: string, cols: [string, string][], body: { rows: string; count: string }, extra = ''): string {
  return (
    `<section class="list-sec" data-table="${table}"><h3>${escapeHtml(text(title))} <span class="count" data-count="${table}">${escapeHtml(body.count)}</span></h3>` +
    `<table class="tbl tbl-${table}"><colgroup>${cols.map(([key]) => `<col class="col-${key}">`).join('')}<col class="col-go"></colgroup>` +
    `<thead><tr>${headMarkup(table, cols)}<th></th></tr></thead><tbody data-body="${table}">${body.rows}</tbody></table>${extra}</section>`
  );
}

// The root listing in flight (or failed) belongs to one map; a new map starts afresh.
const rootList = {
  map: null as ScanView | null,
  loading: false,
  error: null as unknown,
  start: 0,
  count: 0,
  ticker: undefined as ReturnType<typeof setInterval> | undefined,
};

function filesSection(view: ScanView): string {
  const listing = viewState.listing;
  if (listing && listing.path === view.root) {
    const more = listing.more ? `<p class="note">${escapeHtml(textWith('list-more', { count: formatCount(listing.entries.length) }))}</p>` : '';
    return tableMarkup('files', 'list-sec-files', FILE_COLS, fileBody(view, listing), more);
  }
  if (rootList.map === view && rootList.error) {
    return `<section class="list-sec"><h3>${escapeHtml(text('list-sec-files'))}</h3><p class="error">${escapeHtml(errorText(rootList.error))}</p></section>`;
  }
  loadRootListing(view);
  return `<section class="list-sec"><h3>${escapeHtml(text('list-sec-files'))}</h3><p class="note" id="listWait">${escapeHtml(text('ins-loading'))}</p></section>`;
}

function drawListWait(): void {
  const el = $('listWait');
  if (!el) return;
  const secs = Math.round((Date.now() - rootList.start) / 1000);
  el.textContent = rootList.count
    ? textWith('list-reading', { count: formatCount(rootList.count), secs })
    : `${text('ins-loading')} ${textWith('busy-elapsed', { secs })}`;
}

function loadRootListing(view: ScanView): void {
  if (rootList.map === view && (rootList.loading || rootList.error)) return;
  Object.assign(rootList, { map: view, loading: true, error: null, start: Date.now(), count: 0 });
  clearInterval(rootList.ticker);
  rootList.ticker = setInterval(drawListWait, 1000);
  invoke<FolderListing>('list_folder', { path: view.root })
    .then((listing) => {
      if (map() !== view) return;
      viewState.listing = { ...listing, path: view.root };
      renderStage();
      renderPanel();
    })
    .catch((e) => {
      if (rootList.map === view) rootList.error = e;
      if (map() !== view) return;
      renderStage();
      renderPanel();
    })
    .finally(() => {
      if (rootList.map !== view) return;
      rootList.loading = false;
      clearInterval(rootList.ticker);
    });
}

function listStage(view: ScanView): string {
  if (viewState.filterRoot !== view.root) {
    viewState.filters.folders.text = '';
    viewState.filters.files.text = '';
    viewState.filterRoot = view.root;
  }
  let top = '';
  if (view.unknown) {
    top =
      `<section class="unknown"><h3>${escapeHtml(text('unknown-title'))}</h3>` +
      `<p>${escapeHtml(text(view.network ? 'unknown-body-net' : 'unknown-body'))}</p>` +
      `<button type="button" class="primary" data-scan>${icon('scan')}${escapeHtml(text('act-rescan'))}</button></section>`;
  } else if (view.categories.some((c) => c.top.length)) {
    top = tableMarkup('folders', 'list-sec-folders', FOLDER_COLS, folderBody(view));
  }
  return `<div class="list-view">${top}${filesSection(view)}</div>`;
}

let scrollMemo: { root: string; top: number } | null = null;

export function renderStage(): void {
  const body = $('stageBody');
  const view = map();
  if (!body || !view) return;
  const prevList = body.querySelector('.list-view');
  if (prevList && scrollMemo?.root === view.root) scrollMemo.top = body.scrollTop;
  const stage = view.unknown ? 'list' : viewState.view;
  body.dataset.stage = stage;
  rememberPlace({ root: view.root, view: viewState.view });
  if (stage === 'map') body.innerHTML = mapStage(view);
  else if (stage === 'treemap') body.innerHTML = treemapStage(view);
  else {
    const keep = scrollMemo?.root === view.root ? scrollMemo.top : 0;
    body.innerHTML = listStage(view);
    body.scrollTop = keep;
    scrollMemo = { root: view.root, top: keep };
  }
}

/** Redraws one table's body, header states and count (typing in a filter). */
function redrawTable(table: 'folders' | 'files'): void {
  const view = map();
  if (!view) return;
  const result = table === 'folders' ? folderBody(view) : viewState.listing ? fileBody(view, viewState.listing) : null;
  if (!result) return;
  const tbody = document.querySelector(`[data-body="${table}"]`);
  if (tbody) tbody.innerHTML = result.rows;
  const count = document.querySelector(`[data-count="${table}"]`);
  if (count) count.textContent = result.count;
  const sec = document.querySelector(`.list-sec[data-table="${table}"]`);
  const f = viewState.filters[table];
  sec?.querySelectorAll<HTMLElement>('th').forEach((th) => {
    const key = th.querySelector<HTMLElement>('[data-sort]')?.dataset.sort;
    if (key) th.setAttribute('aria-sort', f.key === key ? (f.dir === 'asc' ? 'ascending' : 'descending') : 'none');
  });
  sec?.querySelectorAll<HTMLElement>('[data-anchor]').forEach((b) => b.setAttribute('aria-pressed', String(b.dataset.anchor === f.anchor)));
}

// ---------------------------------------------------------------- panel

function barPct(bytes: number, largest: number): number {
  return Math.max(2, largest > 0 ? (bytes / largest) * 100 : 0);
}

function actionButton(act: string, ic: string, label: string, enabled: boolean, cls = 'ghost'): string {
  const l = escapeHtml(label);
  return `<button type="button" class="${cls} act" data-act="${act}" aria-label="${l}" title="${l}"${enabled ? '' : ' disabled'}>${icon(ic)}</button>`;
}

const CAT_ACTIONS: Record<string, [string, string, string][]> = {
  dev: [['vscode', 'dev', 'act-vscode']],
  music: [['music', 'music', 'act-music'], ['batch-rename', 'rename', 'act-batch-rename']],
  movie: [['movie', 'movie', 'act-movie'], ['batch-rename', 'rename', 'act-batch-rename']],
  video: [['movie', 'movie', 'act-movie']],
  photo: [['photos', 'photo', 'act-photos'], ['batch-rename', 'rename', 'act-batch-rename']],
  work: [['batch-rename', 'rename', 'act-batch-rename']],
};

interface Launcher {
  kind: string;
  label: string;
  target: string;
}

// Game launchers of the map on screen, by folder; a folder present here was looked up.
const launchers = { map: null as ScanView | null, found: new Map<string, Launcher | null>() };

function gameLauncher(view: ScanView, path: string): Launcher | null {
  if (launchers.map !== view) {
    launchers.map = view;
    launchers.found.clear();
  }
  if (launchers.found.has(path)) return launchers.found.get(path) ?? null;
  launchers.found.set(path, null);
  invoke<Launcher | null>('game_launcher', { path })
    .then((found) => {
      if (!found || launchers.map !== view || map() !== view) return;
      launchers.found.set(path, found);
      if (viewState.folder?.path === path) renderPanel();
    })
    .catch(() => {});
  return null;
}

function actionBar(view: ScanView, cat: string | null): string {
  const f = viewState.folder;
  const notRoot = !!f && f.path !== view.root;
  const own = cat && cat !== 'all' ? (CAT_ACTIONS[cat] ?? []) : [];
  const game = cat === 'game' && f ? gameLauncher(view, f.path) : null;
  return (
    '<div id="folderBar" class="act-bar">' +
    (notRoot ? actionButton('enter', 'folder', text('act-enter'), true, 'primary') : '') +
    (game ? actionButton('play', 'game', textWith('act-play', { name: game.label }), true) : '') +
    own.map(([act, ic, t]) => actionButton(act, ic, text(t), !!f)).join('') +
    actionButton('open', 'external', text('act-open'), !!f) +
    actionButton('copy', 'textbox', text('ins-copy-path'), !!f) +
    actionButton('relocate', 'move', text('act-relocate'), notRoot) +
    actionButton('rename', 'rename', text('act-rename'), notRoot) +
    actionButton('reclass', 'tag', text('act-reclass'), !!f) +
    actionButton('share', 'share', text('act-share'), notRoot) +
    '</div>'
  );
}

function folderCard(view: ScanView, f: FolderView, cat: string | null): string {
  const size =
    f.bytes < f.total_bytes ? textWith('size-of-total', { part: formatSize(f.bytes), total: formatSize(f.total_bytes) }) : formatSize(f.bytes);
  return (
    `<div class="folder-card"><div class="mono card-path">${escapeHtml(f.path)}</div>` +
    `<div class="card-facts">${escapeHtml([size, text(`state-${f.state}`), formatDate(f.newest)].join(' · '))}</div>` +
    actionBar(view, cat) +
    (cat === 'work'
      ? `<div class="import-row" title="${escapeHtml(text('work-import-hint'))}"><span>${escapeHtml(text('act-import'))}</span>` +
        '<button type="button" class="ghost" data-act="import">NotebookLM</button><button type="button" class="ghost" data-act="import" data-page="notion">Notion</button>' +
        '<button type="button" class="ghost" data-act="import" data-page="miro">Miro</button></div>'
      : '') +
    (inspectorFolder(view) === f.path ? inspectorMarkup(view, f.path) : '') +
    '</div>'
  );
}

export function renderPanel(): void {
  const panel = $('panel');
  if (!panel) return;
  const view = map();
  const keepTop = panel.scrollTop;
  panel.style.removeProperty('--cc');
  if (!view || !viewState.cat || viewState.scanning) {
    if (!view || viewState.scanning) {
      panel.innerHTML = '';
      return;
    }
    const line = view.unknown ? 'panel-unknown' : view.categories.length ? 'panel-pick' : 'panel-none';
    panel.innerHTML =
      `<p class="empty">${escapeHtml(text(line))}</p>` +
      (view.mixed.length
        ? `<h4>${escapeHtml(text('state-mixed'))}</h4><ul class="mixed">${view.mixed.map((f) => `<li class="mono">${escapeHtml(f.path)}</li>`).join('')}</ul>`
        : '') +
      (view.errors > 0 ? `<p class="note">${escapeHtml(textWith('scan-denied', { count: formatCount(view.errors) }))}</p>` : '') +
      inspectorMarkup(view, inspectorFolder(view));
    return;
  }
  const all = viewState.cat === 'all';
  const cat = all ? null : (view.categories.find((c) => c.id === viewState.cat) ?? null);
  const folders = foldersOfCat(view, viewState.cat);
  let head: string;
  if (cat) {
    panel.style.setProperty('--cc', catColor(cat.id));
    head =
      `<header class="panel-head">${icon(cat.id)}<div><h3>${escapeHtml(categoryName(cat.id))}</h3>` +
      `<p>${escapeHtml(textWith('panel-folders', { count: formatCount(cat.folders) }))} · ${escapeHtml(text('panel-confidence'))} ${cat.confidence.toFixed(2)}</p></div>` +
      `<strong class="panel-size">${escapeHtml(formatSize(cat.bytes))}</strong></header>`;
  } else {
    const count = view.categories.reduce((s, c) => s + c.folders, 0);
    head =
      `<header class="panel-head">${icon('logo')}<div><h3>${escapeHtml(text('side-all'))}</h3>` +
      `<p>${escapeHtml(textWith('panel-all-sub', { cats: formatCount(view.categories.length), count: formatCount(count) }))}</p></div>` +
      `<strong class="panel-size">${escapeHtml(formatSize(view.total_bytes - view.other_bytes))}</strong></header>`;
  }
  const sys = cat?.id === 'system' ? `<button type="button" class="wide ghost" data-act="sysreport">${escapeHtml(text('act-sysreport'))}</button>` : '';
  const chips = cat?.chips.length
    ? `<h4>${escapeHtml(text('panel-evidence'))}</h4><div class="chips">${cat.chips
        .map((c) => `<button type="button" class="chip" data-act="clue" data-chip="${escapeHtml(c)}" data-cat="${escapeHtml(cat.id)}" title="${escapeHtml(text('clue-fix-tip'))}">${escapeHtml(clueLabel(c))}</button>`)
        .join('')}</div>`
    : '';
  const rows = folders.slice(0, PANEL_ROWS);
  const sel = viewState.folder;
  if (sel && !rows.some((f) => f.path === sel.path) && folders.some((f) => f.path === sel.path)) rows.push(sel);
  const largest = Math.max(0, ...rows.map((f) => f.bytes));
  const looseCats = all ? view.categories : cat ? [cat] : [];
  const loose = looseCats.reduce((acc, c) => ({ files: acc.files + (c.loose?.files ?? 0), bytes: acc.bytes + (c.loose?.bytes ?? 0) }), { files: 0, bytes: 0 });
  const looseRow = loose.files
    ? `<div class="frow loose"><button type="button" class="frow-main" data-act="loose-list" title="${escapeHtml(text('loose-open-tip'))}">` +
      `<span class="frow-name">${escapeHtml(textWith('loose-row', { count: formatCount(loose.files) }))}</span>` +
      `<span class="frow-size">${escapeHtml(formatSize(loose.bytes))}</span><span class="bar"><i style="width:${barPct(loose.bytes, Math.max(largest, loose.bytes)).toFixed(1)}%"></i></span></button>` +
      `<button type="button" class="ghost small" data-act="tidy-loose">${escapeHtml(text('preset-tidy-loose'))}</button></div>`
    : '';
  const folderRowsHtml = rows
    .map((f) => {
      const on = f.path === sel?.path;
      const fc = all ? categoryOf(view, f.path)?.id : null;
      return (
        `<div class="frow${on ? ' is-on' : ''}" data-path="${escapeHtml(f.path)}">` +
        `<button type="button" class="frow-main" data-select="${escapeHtml(f.path)}">` +
        `<span class="frow-name">${fc ? icon(fc) : ''}${escapeHtml(f.name)}</span>` +
        `<span class="frow-size">${escapeHtml(formatSize(f.bytes))}</span><span class="bar"><i style="width:${barPct(f.bytes, largest).toFixed(1)}%"></i></span></button>` +
        (f.path !== view.root
          ? `<button type="button" class="enter-btn" data-enter="${escapeHtml(f.path)}" title="${escapeHtml(text('act-enter'))}" aria-label="${escapeHtml(text('act-enter'))}">›</button>`
          : '') +
        '</div>' +
        (on ? folderCard(view, f, viewState.cat) : '')
      );
    })
    .join('');
  const insFolder = inspectorFolder(view);
  const inCard = !!sel && insFolder === sel.path && rows.some((f) => f.path === sel.path);
  panel.innerHTML =
    head +
    sys +
    chips +
    `<h4>${escapeHtml(text('panel-big'))}</h4><div class="frows">${looseRow}${folderRowsHtml}</div>` +
    (sel ? '' : `<h4>${escapeHtml(text('quick-open'))}</h4>${actionBar(view, viewState.cat)}`) +
    (inCard ? '' : inspectorMarkup(view, insFolder));
  panel.scrollTop = keepTop;
  // The selected file of the inspector, else the selected folder's card, stays in view.
  (panel.querySelector('.ins-row.is-on') ?? panel.querySelector('.folder-card'))?.scrollIntoView({ block: 'nearest' });
}

// ---------------------------------------------------------------- inspector

let insLoading: string | null = null;

/** The inspector's folder: that of the selected file, else the selected folder, else the root. */
export function inspectorFolder(view: ScanView): string {
  if (viewState.file) return parentPath(viewState.file);
  return viewState.folder?.path ?? view.root;
}

type Broken = FolderListing & { error?: string };

function inspectorListing(view: ScanView, folder: string): FolderListing | null | 'loading' {
  if (folder === view.root) {
    if (viewState.listing?.path === view.root) return viewState.listing;
    // A root that cannot be listed (gone since the scan) says why instead of loading for good.
    if (rootList.map === view && rootList.error) {
      return { path: folder, parent: null, entries: [], more: false, error: errorText(rootList.error) } as Broken;
    }
    loadRootListing(view);
    return 'loading';
  }
  if (viewState.insList?.path === folder) return viewState.insList;
  if (insLoading !== folder) {
    insLoading = folder;
    invoke<FolderListing>('list_folder', { path: folder })
      .then((listing) => {
        if (map() !== view || inspectorFolder(view) !== folder) return;
        viewState.insList = { ...listing, path: folder };
        renderPanel();
      })
      .catch((e) => {
        if (map() !== view || inspectorFolder(view) !== folder) return;
        viewState.insList = { path: folder, parent: null, entries: [], more: false, error: errorText(e) } as Broken;
        renderPanel();
      })
      .finally(() => {
        if (insLoading === folder) insLoading = null;
      });
  }
  return 'loading';
}

function localStamp(v: string): string {
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/.test(v)) return v;
  const d = new Date(v);
  return Number.isNaN(d.getTime()) ? v : d.toLocaleString(appState.info?.locale);
}

function fact(id: string, value: string, code = false): string {
  return `<dt>${escapeHtml(text(id))}</dt><dd${code ? ' class="mono"' : ''}>${escapeHtml(value)}</dd>`;
}

function detailMarkup(f: FileFacts, entry: Entry | undefined): string {
  const when = (s: number | null) => (s ? new Date(s * 1000).toLocaleString(appState.info?.locale) : '–');
  const attrs = [f.readonly ? text('ins-readonly') : '', f.hidden ? text('ins-hidden') : ''].filter(Boolean).join(' · ');
  const meta = new Map(f.meta);
  let facts = fact('ins-where', f.path.replace(/[\\/][^\\/]*$/, ''), true) + fact('ins-modified', when(f.modified)) + fact('ins-created', when(f.created));
  if (attrs) facts += fact('ins-attrs', attrs);
  const codecs = f.video ? [...f.video.video, ...f.video.audio] : [];
  if (codecs.length) facts += fact('ins-codec', codecNames(codecs));
  if (f.video?.width && f.video.height) facts += fact('ins-resolution', `${f.video.width} × ${f.video.height}`);
  if (meta.has('lat') && meta.has('lon')) facts += fact('meta-gps', `${meta.get('lat')}, ${meta.get('lon')}`);
  for (const [key, value] of f.meta) {
    if (key === 'lat' || key === 'lon') continue;
    facts += fact(`meta-${key}`, key === 'taken' || key === 'created' ? localStamp(value) : value);
  }
  const head = f.kind === 'image' && entry ? thumb(entry) : icon(kindIcon(f.kind));
  return (
    `<div class="ins-detail"><div class="ins-head">${head}<div><strong>${escapeHtml(f.name)}</strong>` +
    `<span>${escapeHtml(`${text(`kind-${f.kind}`)} · ${formatSize(f.bytes)}`)}</span></div></div><dl>${facts}</dl></div>`
  );
}

function fileBar(f: Entry): string {
  return (
    '<div class="act-bar file-bar">' +
    `<button type="button" class="primary small" data-file-act="open">${escapeHtml(text('ins-open'))}</button>` +
    (f.kind === 'video' && appState.info?.mpv ? `<button type="button" class="ghost small" data-file-act="mpv">${escapeHtml(text('play-mpv'))}</button>` : '') +
    `<button type="button" class="ghost small" data-file-act="default">${escapeHtml(text('open-default'))}</button>` +
    `<button type="button" class="ghost small" data-file-act="reveal">${escapeHtml(text('ins-reveal'))}</button>` +
    `<button type="button" class="ghost small" data-file-act="copy">${escapeHtml(text('ins-copy-path'))}</button>` +
    `<button type="button" class="ghost small" data-file-act="rename">${escapeHtml(text('act-rename'))}</button></div>`
  );
}

function inspectorMarkup(view: ScanView, folder: string): string {
  const listing = inspectorListing(view, folder);
  const name = baseName(folder) || folder;
  if (listing === 'loading' || listing === null) {
    return `<section class="inspector"><h4>${escapeHtml(name)}</h4><p class="note">${escapeHtml(text('ins-loading'))}</p></section>`;
  }
  const broken = (listing as Broken).error;
  if (broken) return `<section class="inspector"><h4>${escapeHtml(name)}</h4><p class="error">${escapeHtml(broken)}</p></section>`;
  const files = listing.entries.filter((e) => !e.is_dir);
  const shown = files.slice(0, INSPECT_ROWS);
  const selected = files.find((e) => e.path === viewState.file);
  if (selected && !shown.includes(selected)) shown.push(selected);
  const rows = shown
    .map((e) => {
      const on = e.path === viewState.file;
      return (
        `<li class="ins-row${on ? ' is-on' : ''}" data-file="${escapeHtml(e.path)}" tabindex="0">${icon(kindIcon(e.kind))}` +
        `<span class="ins-name">${escapeHtml(e.name)}</span><span class="ins-size">${escapeHtml(formatSize(e.bytes))}</span></li>` +
        (on ? `<li class="ins-open">${fileBar(e)}${viewState.inspect ? detailMarkup(viewState.inspect, e) : ''}</li>` : '')
      );
    })
    .join('');
  const more = files.length > INSPECT_ROWS ? `<p class="note">${escapeHtml(textWith('ins-more', { count: formatCount(files.length - INSPECT_ROWS) }))}</p>` : '';
  return (
    `<section class="inspector"><h4>${escapeHtml(textWith('ins-title', { name, count: formatCount(files.length) }))}</h4>` +
    (files.length ? `<ul class="ins-list">${rows}</ul>${more}` : `<p class="note">${escapeHtml(text('ins-no-files'))}</p>`) +
    '</section>'
  );
}

function utcOffset(): number {
  return -new Date().getTimezoneOffset() * 60;
}

export async function showFileDetail(path: string): Promise<void> {
  viewState.file = path;
  viewState.inspect = null;
  renderPanel();
  try {
    const facts = await invoke<FileFacts>('inspect_file', { path, utcOffset: utcOffset() });
    if (viewState.file !== path) return;
    viewState.inspect = facts;
    renderPanel();
  } catch (e) {
    if (viewState.file !== path) return;
    viewState.file = null;
    renderPanel();
    showError(e);
  }
}

/** The listing on screen that holds `path`, and its entry there. */
function listedEntry(path: string): { listing: FolderListing; entry: Entry } | null {
  for (const listing of [viewState.listing, viewState.insList]) {
    const entry = listing?.entries.find((x) => x.path === path);
    if (listing && entry) return { listing, entry };
  }
  return null;
}

export function openEntry(path: string): void {
  const found = listedEntry(path);
  const listing = found?.listing;
  const e = found?.entry;
  if (e?.is_dir) {
    navigateTo(path);
    return;
  }
  if (!e || !listing) {
    invoke('open_file', { path }).catch(showError);
    return;
  }
  openMediaEntry(e, listing.entries);
}

// ---------------------------------------------------------------- render

export function renderWorkspace(): void {
  const view = map();
  if (!view) return;
  renderHead(view);
  renderSide();
  renderStage();
  renderPanel();
  renderPresets();
}

function renderPresets(): void {
  const bar = $('presets');
  if (bar) bar.innerHTML = presetsBar(presetState.forView === map() ? presetState.list : null);
  void loadPresets(renderPresets);
}

function copyPath(path: string): void {
  navigator.clipboard
    ?.writeText(path)
    .then(() => showToast(text('ins-copied')))
    .catch(showError);
}

function runFolderAction(act: string): void {
  const view = map();
  const f = viewState.folder;
  if (!view) return;
  switch (act) {
    case 'enter':
      if (f) navigateTo(f.path);
      return;
    case 'open':
      if (f) invoke('open_folder', { path: f.path }).catch(showError);
      return;
    case 'play':
      if (f) invoke('launch_game', { path: f.path }).catch(showError);
      return;
    case 'vscode':
      if (f) invoke('open_in_vscode', { path: f.path }).catch(showError);
      return;
    case 'copy':
      if (f) copyPath(f.path);
      return;
    case 'music':
      if (f) void openMediaFolder('audio', f.path);
      return;
    case 'movie':
      if (f) void openMediaFolder('video', f.path);
      return;
    case 'photos':
      if (f) void openMediaFolder('image', f.path);
      return;
    case 'loose-list':
      viewState.view = 'list';
      renderWorkspace();
      return;
    case 'batch-rename':
      if (f && viewState.cat) openBatchRename(f, viewState.cat);
      return;
    case 'relocate':
      if (f && f.path !== view.root) openRelocate(f, categoryOf(view, f.path)?.hint ?? '');
      return;
    case 'rename':
      if (f && f.path !== view.root) openRename(f.path, f.name);
      return;
    case 'share':
      if (f) void openShare('post', f.path, true);
      return;
    case 'tidy-loose':
      void openPreset('tidy-loose', presetState.list, viewState.cat === 'photo');
      return;
    case 'sysreport':
      screens.openSysReport?.();
      return;
    case 'reclass':
      if (f) void openFolderFix(f.path, f.name, categoryOf(view, f.path)?.id ?? null);
      return;
    case 'import':
      // NotebookLM takes no upload: its site opens next to the folder, to add the files by hand.
      if (f) {
        Promise.all([invoke('open_site', { page: 'notebooklm', lang: appState.info?.locale ?? null }), invoke('open_folder', { path: f.path })])
          .then(() => showToast(text('work-import-hint')))
          .catch(showError);
      }
      return;
  }
}

function runFileAction(act: string): void {
  const path = viewState.file;
  if (!path) return;
  switch (act) {
    case 'open':
      openEntry(path);
      return;
    case 'default':
      invoke('open_file', { path }).catch(showError);
      return;
    case 'reveal':
      invoke('reveal_file', { path }).catch(showError);
      return;
    case 'copy':
      copyPath(path);
      return;
    case 'rename':
      openRename(path, listedEntry(path)?.entry.name ?? baseName(path), (name) => void showFileDetail(siblingPath(path, name)));
      return;
    case 'mpv':
      void playInPlayer(path);
      return;
  }
}

function inField(e: Event): boolean {
  const t = e.target as HTMLElement | null;
  return !!t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.isContentEditable);
}

function historyStep(delta: number): void {
  if (document.body.dataset.view !== 'work' || viewState.scanning || viewerOpen()) return;
  if ((document.getElementById('dlg') as HTMLDialogElement | null)?.open || $('settingsView')) return;
  if (guideOpen() || musicPlayerOpen()) return;
  const to = navHistory.pos + delta;
  const root = navHistory.list[to];
  if (root === undefined) return;
  navHistory.pending = to;
  actions.openFolder(root);
}

function onStageClick(e: MouseEvent): void {
  const t = e.target as Element;
  const view = map();
  if (!view) return;
  const by = t.closest<HTMLElement>('[data-map-by]');
  if (by) {
    viewState.mapBy = by.dataset.mapBy === 'dir' ? 'dir' : 'cat';
    renderStage();
    return;
  }
  const scan = t.closest('[data-scan]');
  if (scan) {
    actions.scanRoot(viewState.opening ?? view.root, false);
    return;
  }
  const enterBtn = t.closest<HTMLElement>('.enter-btn[data-enter]');
  if (enterBtn) {
    navigateTo(enterBtn.dataset.enter!);
    return;
  }
  const enter = t.closest<HTMLElement>('[data-enter]');
  if (enter && !(enter as HTMLButtonElement).disabled) {
    navigateTo(enter.dataset.enter!);
    return;
  }
  const leaf = t.closest<HTMLElement>('.tm-leaf[data-path]');
  if (leaf) {
    selectFolder(leaf.dataset.path!, true);
    return;
  }
  const row = t.closest<HTMLElement>('tr[data-path]');
  if (row) {
    selectFolder(row.dataset.path!);
    return;
  }
  const entry = t.closest<HTMLElement>('tr[data-entry]');
  if (entry) {
    if (entry.dataset.dir === 'true') openEntry(entry.dataset.entry!);
    else void showFileDetail(entry.dataset.entry!);
    return;
  }
  const sort = t.closest<HTMLElement>('[data-sort]');
  if (sort) {
    const table = sort.closest<HTMLElement>('.list-sec')?.dataset.table as 'folders' | 'files' | undefined;
    if (table) {
      nextSort(viewState.filters[table], sort.dataset.sort!);
      redrawTable(table);
    }
    return;
  }
  const anchor = t.closest<HTMLElement>('[data-anchor]');
  if (anchor) {
    const table = anchor.closest<HTMLElement>('.list-sec')?.dataset.table as 'folders' | 'files' | undefined;
    if (table) {
      viewState.filters[table].anchor = anchor.dataset.anchor === 'end' ? 'end' : 'start';
      redrawTable(table);
    }
    return;
  }
  const clear = t.closest<HTMLElement>('[data-clear]');
  if (clear) {
    const table = clear.dataset.clear as 'folders' | 'files';
    viewState.filters[table].text = '';
    const input = document.querySelector<HTMLInputElement>(`[data-filter="${table}"]`);
    if (input) input.value = '';
    redrawTable(table);
    return;
  }
  const cat = t.closest<HTMLElement>('[data-cat]');
  if (cat && !(cat as HTMLButtonElement).disabled && cat.dataset.cat !== 'other') selectCategory(cat.dataset.cat!);
}

function filterOf(el: HTMLElement): [HTMLInputElement, TableFilter, 'folders' | 'files'] | null {
  if (!(el instanceof HTMLInputElement) || !el.dataset.filter) return null;
  const table = el.dataset.filter as 'folders' | 'files';
  return [el, viewState.filters[table], table];
}

export function wireWorkspace(given: WorkActions): void {
  actions = given;
  const work = $('workView');
  if (!work) return;
  work.innerHTML = skeleton();
  const body = $('stageBody')!;
  body.addEventListener('click', onStageClick);
  body.addEventListener('dblclick', (e) => {
    const t = e.target as Element;
    const row = t.closest<HTMLElement>('tr[data-path]');
    if (row) navigateTo(row.dataset.path!);
    const entry = t.closest<HTMLElement>('tr[data-entry]');
    if (entry) openEntry(entry.dataset.entry!);
  });
  body.addEventListener('input', (e) => {
    const found = filterOf(e.target as HTMLElement);
    if (!found) return;
    found[1].text = found[0].value;
    redrawTable(found[2]);
  });
  body.addEventListener('keydown', (e) => {
    const found = filterOf(e.target as HTMLElement);
    if (found && e.key === 'Escape' && found[0].value) {
      e.preventDefault();
      e.stopPropagation();
      found[0].value = '';
      found[1].text = '';
      redrawTable(found[2]);
      return;
    }
    if (e.key !== 'Enter' || inField(e)) return;
    const t = e.target as HTMLElement;
    if (t.matches('tr[data-path], .tm-leaf[data-path]')) selectFolder(t.dataset.path!, true);
    else if (t.matches('tr[data-entry]')) openEntry(t.dataset.entry!);
  });

  $('viewSeg')?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('button[data-view]');
    if (!b || b.disabled) return;
    viewState.view = (b.dataset.view as StageView) ?? 'map';
    renderWorkspace();
  });
  $('crumbs')?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLElement>('[data-crumb]');
    if (b && !viewState.scanning) actions.openFolder(b.dataset.crumb!);
  });
  $('backBtn')?.addEventListener('click', () => historyStep(-1));
  $('fwdBtn')?.addEventListener('click', () => historyStep(1));
  $('workPickBtn')?.addEventListener('click', () => {
    if (viewState.scanning) return;
    invoke<string | null>('pick_folder')
      .then((p) => {
        if (p) actions.openFolder(p);
      })
      .catch(showError);
  });
  $('rescanBtn')?.addEventListener('click', () => {
    const view = map();
    if (!view || viewState.scanning) return;
    if (viewState.opening) actions.scanRoot(viewState.opening, false);
    else actions.scanRoot(view.root, !view.unknown);
  });
  $('sideDrives')?.addEventListener('click', (e) => {
    const d = (e.target as Element).closest<HTMLElement>('.side-drive');
    if (d?.dataset.path && !viewState.scanning) actions.openFolder(d.dataset.path);
  });
  $('sideScan')?.addEventListener('click', (e) => {
    if ((e.target as Element).closest('#sideAll')) selectCategory('all');
  });
  $('sideCats')?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('.side-cat');
    if (b && !b.disabled && b.dataset.cat) selectCategory(b.dataset.cat);
  });
  work.querySelector('.library')?.addEventListener('click', (e) => {
    const b = (e.target as Element).closest<HTMLButtonElement>('.lib-btn');
    if (!b) return;
    if (b.id === 'settingsBtn') actions.openSettings('general');
    else if (b.id === 'aiSetBtn') actions.openSettings('ai');
    else if (b.id === 'historyBtn') void openHistory();
    else if (b.id === 'schedBtn') void openSchedules();
    else if (b.id === 'holdBtn') void openHolding();
    else if (b.id === 'dupBtn') void openDuplicates();
    else if (b.id === 'shareBtn') void openShare('browse', map()?.root ?? null);
    else if (b.id === 'rulesBtn') void openRulesEditor();
  });
  // File rows of the inspector answer the keys the list's rows do: Enter opens, Space selects.
  $('panel')?.addEventListener('keydown', (e) => {
    const row = e.target as HTMLElement;
    if (!row.matches('.ins-row[data-file]') || e.altKey || e.ctrlKey || e.metaKey) return;
    const path = row.dataset.file!;
    if (e.key === 'Enter') {
      e.preventDefault();
      openEntry(path);
    } else if (e.key === ' ') {
      e.preventDefault();
      const again = () => $('panel')?.querySelector<HTMLElement>(`.ins-row[data-file="${CSS.escape(path)}"]`)?.focus();
      if (viewState.file === path) {
        viewState.file = null;
        viewState.inspect = null;
        renderPanel();
        again();
      } else {
        const shown = showFileDetail(path);
        again();
        void shown.then(again);
      }
    }
  });
  $('panel')?.addEventListener('click', (e) => {
    const t = e.target as Element;
    const act = t.closest<HTMLElement>('[data-act]');
    if (act && !(act as HTMLButtonElement).disabled) {
      const page = act.dataset.page;
      if (act.dataset.act === 'import' && (page === 'miro' || page === 'notion') && viewState.folder) {
        void openExport(page, viewState.folder.path);
        return;
      }
      if (act.dataset.act === 'clue' && act.dataset.chip !== undefined) {
        void openClueFix(act.dataset.chip, act.dataset.cat ?? '');
        return;
      }
      runFolderAction(act.dataset.act!);
      return;
    }
    const fileAct = t.closest<HTMLElement>('[data-file-act]');
    if (fileAct) {
      runFileAction(fileAct.dataset.fileAct!);
      return;
    }
    const enter = t.closest<HTMLElement>('.enter-btn[data-enter]');
    if (enter) {
      navigateTo(enter.dataset.enter!);
      return;
    }
    const sel = t.closest<HTMLElement>('[data-select]');
    if (sel) {
      selectFolder(sel.dataset.select!);
      return;
    }
    const file = t.closest<HTMLElement>('.ins-row[data-file]');
    if (file) {
      // The first click redraws the list, so the second lands on a new row and the
      // browser's dblclick goes to a detached one: the second click itself opens the file.
      if (e.detail === 2) {
        openEntry(file.dataset.file!);
        return;
      }
      if (viewState.file === file.dataset.file) {
        viewState.file = null;
        viewState.inspect = null;
        renderPanel();
      } else {
        void showFileDetail(file.dataset.file!);
      }
    }
  });
  wireAsk({ openSettings: (tab) => actions.openSettings(tab), openDuplicates: () => void openDuplicates() });
  wirePresetsBar();

  window.addEventListener('resize', () => {
    const el = $('crumbs');
    if (el && map()) fitCrumbs(el);
  });

  // Back and forward from the mouse's side buttons and the keyboard.
  window.addEventListener('mouseup', (e) => {
    if (e.button !== 3 && e.button !== 4) return;
    e.preventDefault();
    historyStep(e.button === 3 ? -1 : 1);
  });
  document.addEventListener('keydown', (e) => {
    let delta = 0;
    if (e.key === 'BrowserBack') delta = -1;
    else if (e.key === 'BrowserForward') delta = 1;
    else if (!inField(e) && e.altKey && e.key === 'ArrowLeft') delta = -1;
    else if (!inField(e) && e.altKey && e.key === 'ArrowRight') delta = 1;
    else if (!inField(e) && e.metaKey && e.key === '[') delta = -1;
    else if (!inField(e) && e.metaKey && e.key === ']') delta = 1;
    if (!delta) return;
    e.preventDefault();
    historyStep(delta);
  });

  void listen('list-progress', (payload) => {
    const p = (payload ?? {}) as { path?: unknown; count?: unknown };
    if (rootList.loading && p.path === rootList.map?.root && typeof p.count === 'number') {
      rootList.count = p.count;
      drawListWait();
    }
  });
  void listen('disk-changed', (payload) => {
    const p = (payload ?? {}) as { current?: unknown };
    const view = map();
    if (p.current !== true || !view || viewState.scanning) return;
    viewState.stale = true;
    $('rescanBtn')?.classList.add('is-stale');
    showToast(text('watch-changed'), {
      label: text('act-rescan'),
      run: () => {
        if (map() === view) actions.scanRoot(view.root, true);
      },
    });
  });
}

