// Test page: the shell's shared pieces on the simulated back end, reachable
// from the browser tests through window.zt.
import '../src/styles/theme.css';
import '../src/styles/screens.css';
import '../src/styles/layout.css';
import '../src/styles/plans.css';
import { withBusy } from '../src/common/busy';
import { discChart } from '../src/map/disc';
import { treemapView } from '../src/map/treemap';
import { closeButton, openDialog, wireDialog } from '../src/common/dialog';
import { insertSprite } from '../src/common/icons';
import { setLanguage } from '../src/common/lang';
import { bindPort } from '../src/port';
import { emit, port } from '../src/preview/preview';
import { planReview } from '../src/dialogs/planreview';
import { openHistory } from '../src/dialogs/history';
import { openRelocate } from '../src/dialogs/relocate';
import { openRename } from '../src/dialogs/renamedialog';
import { startRecovery } from '../src/dialogs/recover';
import { wireBusy } from '../src/common/busy';
import { text } from '../src/common/text';
import { showError, showToast } from '../src/common/toast';

declare global {
  interface Window {
    zt: Record<string, unknown>;
  }
}

// Every command the page sends and every reply it got, for the tests to read back;
// `delays` holds, per command, how long each next reply is held back (a test makes an
// older reply arrive last); `answers` replaces the simulated reply of a command.
const calls: [string, unknown][] = [];
const answered: string[] = [];
const delays: Record<string, number[]> = {};
const answers: Record<string, unknown> = {};
bindPort({
  ...port,
  invoke: async (cmd, args) => {
    calls.push([cmd, structuredClone(args)]);
    const ms = delays[cmd]?.shift() ?? 0;
    if (ms) await new Promise((r) => setTimeout(r, ms));
    try {
      return cmd in answers ? structuredClone(answers[cmd]) : await port.invoke(cmd, args);
    } finally {
      answered.push(cmd);
    }
  },
});
insertSprite();
wireDialog();
await wireBusy();
await setLanguage('en');
window.zt = { showToast, showError, openDialog, closeButton, withBusy, emit, text, discChart, treemapView, planReview, openRelocate, openRename, openHistory, startRecovery, calls, answered, delays, answers, ready: true };
