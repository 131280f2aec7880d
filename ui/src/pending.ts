// Features whose work has not landed yet answer with one clear toast instead
// of pretending to work.
import { text } from './text';
import { showToast } from './toast';

// No catalogue text says "not available yet"; the generic failure text is the nearest.
export const NOT_READY_ID = 'err-generic';

export function notReady(): void {
  showToast(text(NOT_READY_ID));
}
