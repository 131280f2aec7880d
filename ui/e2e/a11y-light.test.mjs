// axe-core over every screen, dialog and settings tab in the light theme.
import { axeSuite } from './a11y.mjs';

axeSuite('light');
