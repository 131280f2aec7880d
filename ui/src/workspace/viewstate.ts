// What the workspace shows: the stage view, the selection and the listings.
import { newHistory } from './nav';
import { newFilter, type TableFilter } from '../map/tables';
import type { FileFacts, FolderListing, FolderView } from '../view';

export type StageView = 'map' | 'treemap' | 'list';

export interface ViewState {
  view: StageView;
  cat: string | null;
  folder: FolderView | null;
  scanning: boolean;
  opening: string | null;
  stale: boolean;
  listing: FolderListing | null;
  mapBy: 'cat' | 'dir';
  file: string | null;
  inspect: FileFacts | null;
  insList: FolderListing | null;
  filters: { folders: TableFilter; files: TableFilter };
  filterRoot: string | null;
}

export const viewState: ViewState = {
  view: 'map',
  cat: null,
  folder: null,
  scanning: false,
  opening: null,
  stale: false,
  listing: null,
  mapBy: 'cat',
  file: null,
  inspect: null,
  insList: null,
  filters: { folders: newFilter(), files: newFilter() },
  filterRoot: null,
};

export const navHistory = newHistory();
