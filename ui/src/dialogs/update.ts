// The update dialog: downloads the signed update under the busy overlay, shows what arrived
// and installs it on request.
import { withBusy } from '../common/busy';
import { closeDialog, dialogButton, openDialog } from '../common/dialog';
import { escapeHtml, formatSize } from '../common/format';
import { icon } from '../common/icons';
import { invoke } from '../port';
import { text, textWith } from '../common/text';
import { showError, showToast } from '../common/toast';

interface Downloaded {
  version: string;
  notes: string;
  bytes: number;
}

function errorCode(e: unknown): string {
  return (e as { code?: unknown } | null)?.code === undefined ? '' : String((e as { code: unknown }).code);
}

export async function openUpdate(): Promise<void> {
  let got: Downloaded;
  try {
    got = await withBusy('update', invoke<Downloaded>('update_download'));
  } catch (e) {
    if (errorCode(e) !== 'update-none') {
      showError(e);
      return;
    }
    // No package for this installation: the release page has it.
    try {
      await invoke('update_open');
    } catch {
      showToast(text('update-failed'));
    }
    return;
  }
  const body =
    `<p>${escapeHtml(textWith('update-ready-body', { version: got.version }))}</p>` +
    (got.notes ? `<p class="note upd-notes">${escapeHtml(got.notes)}</p>` : '') +
    `<p class="note upd-signed">${icon('verify')}<span>${escapeHtml(textWith('update-ready-signed', { size: formatSize(got.bytes) }))}</span></p>`;
  const footer = dialogButton('updLater', 'update-later') + dialogButton('updNow', 'update-restart', 'primary');
  const dlg = openDialog(text('update-ready-title'), body, footer);
  dlg.querySelector('#updLater')?.addEventListener('click', closeDialog);
  const now = dlg.querySelector<HTMLButtonElement>('#updNow');
  now?.addEventListener('click', async () => {
    now.disabled = true;
    try {
      await invoke('update_apply');
    } catch (e) {
      now.disabled = false;
      showError(e);
    }
  });
}
