// The buttons of the home screen and of the network question.
import { buttonSuite } from './buttons.mjs';

const shared = buttonSuite(['home', 'the network question']);
