// Where the page stands: the home screen, or a map's root and stage view. Kept for the
// session only, so that a page loaded again after its web process ended comes back to it,
// while a new start of the program opens on the home screen.
import type { StageView } from './viewstate';

const KEY = 'zelto.place';
const VIEWS: readonly StageView[] = ['map', 'treemap', 'list'];

export interface Place {
  root: string;
  view: StageView;
}

export function rememberPlace(place: Place | null): void {
  try {
    if (place) window.sessionStorage.setItem(KEY, JSON.stringify(place));
    else window.sessionStorage.removeItem(KEY);
  } catch {
    // Without storage the page simply starts on the home screen.
  }
}

export function lastPlace(): Place | null {
  try {
    const raw = window.sessionStorage.getItem(KEY);
    const p = raw ? (JSON.parse(raw) as Partial<Place>) : null;
    if (!p || typeof p.root !== 'string' || !p.root || !VIEWS.includes(p.view as StageView)) return null;
    return { root: p.root, view: p.view as StageView };
  } catch {
    return null;
  }
}
