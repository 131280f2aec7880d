// Start-up: choose the back end, wire the shared pieces, load the texts.
import './styles/fonts.css';
import './styles/theme.css';
import './styles/screens.css';
import './styles/layout.css';
import './styles/plans.css';
import './styles/viewer.css';
import './styles/guide.css';
import './styles/music.css';
import './styles/rules.css';
import { askPrompt } from './dialogs/ask';
import { wireBusy } from './common/busy';
import { wireDialog } from './common/dialog';
import { insertSprite } from './common/icons';
import { openMenu, setLanguage, wireLanguageMenu } from './common/lang';
import { bindPort, invoke, listen, shellPort, type Port } from './port';
import { screens } from './common/screens';
import { appState, type Drive, type Rules } from './common/state';
import { textWith, text } from './common/text';
import { applyTheme, storedTheme, wireTheme } from './common/theme';
import { showError, showToast } from './common/toast';
import { loadLastMap, refreshModeSwitch, renderHome, wireHome } from './home/home';
import { openFolder, refreshAfterChange, scanRoot, showView } from './workspace/scan';
import { onScheduleRan } from './dialogs/schedules';
import { loadPresets, openPreset, presetState } from './dialogs/presets';
import { wireMotion } from './common/motion';
import { registerWorkspace } from './workspace/actions';
import { lastPlace } from './workspace/place';
import { shellBridge } from './bridge';
import { openHelp } from './guide/help';
import { openHistory } from './dialogs/history';
import { undoPlan } from './dialogs/planreview';
import { startRecovery } from './dialogs/recover';
import { openRelocate } from './dialogs/relocate';
import { openSettings } from './settings/settings';
import { openSysReport } from './dialogs/sysreport';
import { openUpdate as openUpdateDialog } from './dialogs/update';
import { photoViewer } from './viewers/photo';
import { renderSide, renderWorkspace, wireWorkspace } from './workspace/workspace';
import { viewState } from './workspace/viewstate';

async function choosePort(): Promise<{ port: Port; params: URLSearchParams | null }> {
  const shell = shellPort();
  if (shell) return { port: shell, params: null };
  // Only an ordinary browser gets the simulated back end and honours URL parameters.
  const preview = await import('./preview/preview');
  return { port: preview.port, params: new URLSearchParams(window.location.search) };
}

function samplePath(): string {
  const ua = navigator.userAgent;
  if (/Windows/i.test(ua)) return 'C:\\Users\\me\\Downloads';
  if (/Macintosh|Mac OS X/i.test(ua)) return '/Users/me/Downloads';
  return '/home/me/Downloads';
}


// The guide needs the texts of the chosen language; a press of F1 before they are there
// opens it as soon as they are.
let textsLoaded: () => void = () => {};
const textsReady = new Promise<void>((r) => (textsLoaded = r));

document.addEventListener('keydown', (e) => {
  if (e.key !== 'F1') return;
  e.preventDefault();
  void textsReady.then(() => openHelp());
});

function wireHelp(): void {
  document.getElementById('helpBtn')?.addEventListener('click', () =>
    void openHelp(document.body.dataset.view === 'work' ? 'tour' : 'start'),
  );
  document.addEventListener('click', (e) => {
    const el = (e.target as Element).closest<HTMLElement>('[data-help-chapter]');
    if (el?.dataset.helpChapter) void openHelp(el.dataset.helpChapter);
  });
}

function wireUpdateNotice(): Promise<unknown> {
  return listen('update-available', (payload) => {
    const version = (payload as { version?: unknown } | null)?.version ?? '';
    showToast(textWith('update-available', { version }), {
      label: text('update-install'),
      run: () => void openUpdateDialog(),
    });
  });
}

// Work done by outside AI clients and the scheduler, and the external player's exits.
function wireOutsideEvents(): Promise<unknown> {
  return Promise.all([
    listen('schedule-ran', (payload) => onScheduleRan(payload, refreshAfterChange)),
    listen('mcp-ran', (payload) => {
      const p = (payload ?? {}) as { client?: unknown; done?: unknown; plan_id?: unknown; summary?: unknown; undone?: unknown };
      void refreshAfterChange();
      if (p.undone !== undefined) {
        showToast(textWith('mcp-undone', { client: p.client, count: p.undone }));
        return;
      }
      const planId = typeof p.plan_id === 'string' ? p.plan_id : '';
      showToast(textWith('mcp-ran', { client: p.client, count: p.done, summary: p.summary }), {
        label: text('undo'),
        run: () => void undoPlan(planId),
      });
    }),
    listen('play-ended', (payload) => {
      const p = (payload ?? {}) as { code?: unknown; path?: unknown };
      showToast(text(p.code === 3 ? 'play-no-library' : 'play-failed'), {
        label: text('open-default'),
        run: () => {
          invoke('open_file', { path: p.path }).catch(showError);
        },
      });
    }),
  ]);
}

async function start(): Promise<void> {
  const { port, params } = await choosePort();
  bindPort(port);
  registerWorkspace({ refreshAfterChange, openFolder });

  document.documentElement.classList.toggle('soft-render', shellBridge()?.softwareRender === true);
  wireLanguageMenu();
  wireMotion();
  wireTheme();
  applyTheme(storedTheme());
  wireHelp();
  await wireUpdateNotice();
  await wireOutsideEvents();

  insertSprite();
  const root = document.getElementById('root') as HTMLInputElement | null;
  if (root) root.placeholder = samplePath();

  wireDialog();
  await wireBusy();
  // Unfinished work is asked about once; its dialog waits for the texts.
  void startRecovery(textsReady);
  screens.openUpdate = () => void openUpdateDialog();
  screens.openSysReport = () => void openSysReport();
  wireHome({ scanRoot, openFolder, hasMap: () => !!appState.scan, showView });
  wireWorkspace({ openFolder, scanRoot, openSettings });
  screens.onLanguage.push(() => {
    renderHome();
    refreshModeSwitch();
    if (appState.scan) renderWorkspace();
    else renderSide();
  });

  // A failure is reported once the texts are there to report it with.
  let drivesError: unknown = null;
  try {
    appState.drives = await invoke<Drive[]>('list_drives');
  } catch (e) {
    drivesError = e;
  }
  try {
    appState.rules = await invoke<Rules>('rules_get');
  } catch {
    // The empty default rules stay.
  }

  await setLanguage(params?.get('lang') ?? null);
  textsLoaded();
  if (drivesError) showError(drivesError);

  // A path typed while the page was starting stays.
  if (appState.info?.downloads && root && !root.value) root.value = appState.info.downloads;
  refreshModeSwitch();
  void loadLastMap();
  try {
    appState.ai = await invoke<Record<string, unknown>>('ai_config');
  } catch {
    appState.ai = null;
  }
  renderSide();
  if (params?.has('menu')) openMenu();
  const demo = params?.get('demo');
  if (demo) await runDemo(demo);
  else await returnToPlace();
}

// A page loaded again after its web process ended (the shell marks it) opens the map it
// showed, from the cache; any other load starts on the home screen.
async function returnToPlace(): Promise<void> {
  if (!(window as { __zeltoReloaded?: boolean }).__zeltoReloaded) return;
  const place = lastPlace();
  if (!place || appState.scan) return;
  viewState.view = place.view;
  await openFolder(place.root);
  if (appState.scan) renderWorkspace();
}

// Preview only: scans the first sample drive and opens one screen.
async function runDemo(demo: string): Promise<void> {
  const first = appState.drives[0]?.path;
  if (!first) return;
  await scanRoot(first, true);
  if (demo === 'treemap' || demo === 'list') viewState.view = demo;
  else if (demo === 'map-dir') viewState.mapBy = 'dir';
  else if (['settings', 'ai', 'mcp', 'about'].includes(demo)) openSettings(demo === 'settings' ? 'general' : demo);
  renderWorkspace();
  if (demo === 'history') await openHistory();
  if (demo === 'preset') {
    await loadPresets(() => {});
    await openPreset('idle-games', presetState.list);
  }
  if (demo === 'relocate') {
    const cat = appState.scan?.categories[0];
    const folder = cat?.top[0];
    if (cat && folder) openRelocate(folder, cat.hint);
  }
  if (demo === 'system') await openSysReport();
  if (demo === 'photos') {
    const { sampleMedia } = await import('./preview/sample');
    photoViewer(sampleMedia(first, 'image', Math.floor(Date.now() / 1000), 3000), 0);
  }
  const prompts = DEMO_PROMPTS[demo];
  const prompt = prompts?.[appState.info?.locale ?? 'en'] ?? prompts?.en;
  if (prompt) await askPrompt(prompt);
}

// Requests of the AI demos by language, English where a language has none. The refusal asks
// for what a Linux system's updates leave behind.
const DEMO_PROMPTS: Record<string, Record<string, string>> = {
  refusal: {
    de: 'Lösche die alten Pakete, die System-Updates in /var/cache gelassen haben',
    en: 'Delete the old packages that system updates left in /var/cache',
    es: 'Borra los paquetes viejos que las actualizaciones del sistema dejaron en /var/cache',
    fr: 'Supprime les anciens paquets que les mises à jour du système ont laissés dans /var/cache',
    ja: 'システムの更新が /var/cache に残した古いパッケージを削除して',
    ko: '시스템 업데이트가 /var/cache에 남긴 오래된 패키지를 지워줘',
    pt: 'Remova os pacotes antigos que as atualizações do sistema deixaram em /var/cache',
    zh: '删除系统更新在 /var/cache 里留下的旧软件包',
  },
  'refusal-mine': { ko: '오래된 영화 폴더를 지워줘', en: 'Delete my old movie folders' },
  plan: { en: 'demo' },
};

start().catch(showError);
