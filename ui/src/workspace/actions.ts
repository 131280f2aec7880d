// What dialogs ask of the workspace once they changed files or want a folder shown. The scan
// flow registers itself here at start: the dialogs sit below the workspace that opens them,
// so they reach it through this module and never import it.

export interface WorkspaceActions {
  /** Reads again the folders a change touched and redraws the open map. */
  refreshAfterChange(): Promise<void>;
  /** Opens a folder as the workspace's map. */
  openFolder(root: string): Promise<void>;
}

// Until the workspace registers (the browser tests' page has none), changes redraw nothing.
let actions: WorkspaceActions = {
  refreshAfterChange: async () => {},
  openFolder: async () => {},
};

export function registerWorkspace(registered: WorkspaceActions): void {
  actions = registered;
}

export function refreshAfterChange(): Promise<void> {
  return actions.refreshAfterChange();
}

export function openFolder(root: string): Promise<void> {
  return actions.openFolder(root);
}
