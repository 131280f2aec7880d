// Where the screens built on top of the shell plug in: the shell calls these,
// each screen registers itself.
export const screens = {
  /** Re-render after the texts changed (home screen, workspace, side bar ...). */
  onLanguage: [] as (() => void)[],
  /** Opens the update dialog. */
  openUpdate: null as (() => void) | null,
  /** Opens the system report dialog. */
  openSysReport: null as (() => void) | null,
};
