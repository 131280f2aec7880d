// Test page: the shell's shared pieces on the simulated back end, reachable
// from the browser tests through window.zt.
import '../src/styles/theme.css';
import '../src/styles/screens.css';
import '../src/styles/layout.css';
import { withBusy } from '../src/busy';
import { discChart } from '../src/disc';
import { treemapView } from '../src/treemap';
import { closeButton, openDialog, wireDialog } from '../src/dialog';
import { insertSprite } from '../src/icons';
import { setLanguage } from '../src/lang';
import { bindPort } from '../src/port';
import { emit, port } from '../src/preview';
import { wireBusy } from '../src/busy';
import { text } from '../src/text';
import { showError, showToast } from '../src/toast';

declare global {
  interface Window {
    zt: Record<string, unknown>;
  }
}

bindPort(port);
insertSprite();
wireDialog();
await wireBusy();
await setLanguage('en');
window.zt = { showToast, showError, openDialog, closeButton, withBusy, emit, text, discChart, treemapView, ready: true };
