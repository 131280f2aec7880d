// axe-core over every screen, dialog and settings tab in the dark theme.
import { axeSuite } from './a11y.mjs';

axeSuite('dark');
