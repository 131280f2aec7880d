// The buttons of the workspace: side bar and stage, the list, the panel with an inspected file.
import { buttonSuite } from './buttons.mjs';

buttonSuite(['workspace map', 'workspace list', 'panel: folder card and an inspected file']);
