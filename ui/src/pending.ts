// Features whose work has not landed yet answer with one clear toast instead
// of pretending to work.
import { text } from './text';
import { showToast } from './toast';

// The toast every not-yet-built feature shows.
export const NOT_READY_ID = 'feature-not-ready';

export function notReady(): void {
  showToast(text(NOT_READY_ID));
}
