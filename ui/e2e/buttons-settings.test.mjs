// The buttons of the four settings tabs.
import { buttonSuite } from './buttons.mjs';

buttonSuite(['settings: general', 'settings: ai', 'settings: mcp', 'settings: about']);
