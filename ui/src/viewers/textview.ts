// The text viewer: a file as the back end decodes it.
import { escapeHtml, formatSize } from '../common/format';
import { invoke } from '../port';
import { errorText, text } from '../common/text';
import { showError, showToast } from '../common/toast';
import { externalTool, openViewer } from './viewer';
import type { MediaEntry } from './photo';

export interface TextFile {
  text: string;
  truncated: boolean;
  encoding: string;
}

export async function textViewer(entry: MediaEntry): Promise<void> {
  let file: TextFile;
  try {
    file = await invoke<TextFile>('read_text', { path: entry.path });
  } catch (e) {
    showToast(errorText(e));
    return;
  }
  const sub = [formatSize(entry.bytes), file.encoding, ...(file.truncated ? [text('view-truncated')] : [])].join(' · ');
  const el = openViewer({
    title: entry.name,
    sub,
    body: `<pre class="vw-text" tabindex="0">${escapeHtml(file.text)}</pre>`,
    tools: externalTool(),
  });
  el.querySelector('#vwExternal')!.addEventListener('click', () => {
    invoke('open_file', { path: entry.path }).catch(showError);
  });
  el.querySelector<HTMLElement>('.vw-text')?.focus();
}
