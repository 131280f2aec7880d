import { describe, expect, test } from 'vitest';
import { cueAt, parseAss, parseSami, parseSrt, parseSubtitles, samiClass, samiClasses, stripMarkup, type Cue } from '../src/viewers/subtitles';

describe('stripMarkup', () => {
  test.each([
    ['<b>bold</b> and <i>it</i>', 'bold and it'],
    ['one<br>two<BR/>three<br />four', 'one\ntwo\nthree\nfour'],
    ['&lt;img src=x onerror=alert(1)&gt;', '<img src=x onerror=alert(1)>'],
    ['&amp;&AMP;&quot;&apos;&nbsp;x', `&&"' x`],
    ['&#65;&#x42;&#x43 &#99999999; &bogus;', 'ABC &#99999999; &bogus;'],
    ['  a  \n\n  b ', 'a\nb'],
    ['&nbsp;', ''],
  ])('%s', (input, output) => {
    expect(stripMarkup(input)).toBe(output);
  });
});

describe('parseSrt', () => {
  test('times, numbers, markup and styling blocks', () => {
    const srt =
      '\uFEFF1\r\n00:00:01,500 --> 00:00:03,000\r\n<i>Hello</i>\r\nthere\r\n\r\n' +
      '2\n1:02:03.5 --> 1:02:04.25\n{\\an8}Top\n12\n\n' +
      '3\n00:05,000 --> 00:06,000 align:start\nShort form\n4\n00:07,000 --> 00:08,000\nNext\n';
    expect(parseSrt(srt)).toEqual([
      { start: 1.5, end: 3, text: 'Hello\nthere' },
      { start: 5, end: 6, text: 'Short form' },
      { start: 7, end: 8, text: 'Next' },
      { start: 3723.5, end: 3724.25, text: 'Top\n12' },
    ]);
  });
  test('a cue with nothing to show is dropped', () => {
    expect(parseSrt('1\n00:00:01,000 --> 00:00:02,000\n<b></b>\n')).toEqual([]);
  });
});

describe('parseAss', () => {
  const head = '[Script Info]\nTitle: x\n\n[V4+ Styles]\nFormat: Name, Fontname\nStyle: Default,Arial\n\n[Events]\n';
  test('fields by the format line, commas in the text, overrides and drawings', () => {
    const ass =
      head +
      'Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n' +
      'Dialogue: 0,0:00:02.50,0:00:04.00,Default,,0,0,0,,Well, {\\i1}yes{\\i0},\\Nno\\hthanks\n' +
      'Dialogue: 0,0:00:01.5,0:00:02.00,Default,,0,0,0,,First\n' +
      'Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,{\\p1}m 0 0 l 100 0 100 100{\\p0}\n' +
      'Comment: 0,0:00:07.00,0:00:08.00,Default,,0,0,0,,not shown\n' +
      'Dialogue: 0,0:00:09.00,,Default,,0,0,0,,No end\n' +
      'Dialogue: 0,later,0:00:10.00,Default,,0,0,0,,No start\n';
    expect(parseAss(ass)).toEqual([
      { start: 1.5, end: 2, text: 'First' },
      { start: 2.5, end: 4, text: 'Well, yes,\nno thanks' },
      { start: 9, end: 14, text: 'No end' },
    ]);
  });
  test('the default fields before any format line, and only the events section', () => {
    const ass = '[Script Info]\nDialogue: 0,0:00:00.00,0:00:01.00,,,,,,,outside\n[events]\nDialogue: 0,0:00:01.00,0:00:02.00,,,,,,,inside\n';
    expect(parseAss(ass)).toEqual([{ start: 1, end: 2, text: 'inside' }]);
  });
});

describe('SAMI', () => {
  const sami =
    '<SAMI><HEAD><STYLE><!-- .KRCC { Name: Korean } .ENCC { Name: English } --></STYLE></HEAD><BODY>\n' +
    '<SYNC Start=1000><P Class=KRCC>안녕<br>하세요\n<P Class=ENCC>Hello &amp; welcome\n' +
    '<SYNC Start="2500"><P Class=KRCC>&nbsp;\n<P Class=ENCC>&nbsp;\n' +
    '<!-- <SYNC Start=2600><P Class=KRCC>hidden -->\n' +
    '<SYNC Start=3000><P Class=ENCC>English only\n' +
    '<SYNC Start=4000><P>no class\n' +
    '</BODY><SYNC Start=9000><P Class=KRCC>after the body\n</SAMI>';
  test('classes in order of appearance; the language picks one, KR being the fallback', () => {
    expect(samiClasses(sami)).toEqual(['KRCC', 'ENCC']);
    expect(samiClass(['KRCC', 'ENCC'], 'ko')).toBe('KRCC');
    expect(samiClass(['KRCC', 'ENCC'], 'en-US')).toBe('ENCC');
    expect(samiClass(['KRCC', 'ENCC'], 'de')).toBe('KRCC');
    expect(samiClass(['ENCC', 'JPCC'], 'de')).toBe('ENCC');
    expect(samiClass([], 'ko')).toBeNull();
  });
  test('a blank block ends the cue before it; blocks of another class only are dropped', () => {
    expect(parseSami(sami, 'KRCC')).toEqual([
      { start: 1, end: 2.5, text: '안녕\n하세요' },
      { start: 4, end: 9, text: 'no class' },
    ]);
    expect(parseSami(sami, 'ENCC')).toEqual([
      { start: 1, end: 2.5, text: 'Hello & welcome' },
      { start: 3, end: 4, text: 'English only' },
      { start: 4, end: 9, text: 'no class' },
    ]);
  });
  test('without classes every block counts, the last one lasting 5 s', () => {
    expect(parseSami('<sami><body><sync start=500><p>a<sync start=1500><p>b</body>', null)).toEqual([
      { start: 0.5, end: 1.5, text: 'a' },
      { start: 1.5, end: 6.5, text: 'b' },
    ]);
  });
});

test('parseSubtitles tells the three forms apart', () => {
  expect(parseSubtitles('<SAMI><SYNC Start=0><P Class=ENCC>x', 'en')).toEqual([{ start: 0, end: 5, text: 'x' }]);
  expect(parseSubtitles(' [Events]\nDialogue: 0,0:00:01.00,0:00:02.00,,,,,,,y', 'en')).toEqual([{ start: 1, end: 2, text: 'y' }]);
  expect(parseSubtitles('1\n00:00:01,000 --> 00:00:02,000\nz\n', 'en')).toEqual([{ start: 1, end: 2, text: 'z' }]);
  expect(parseSubtitles('no subtitles here', 'en')).toEqual([]);
});

test('cueAt: start inclusive, end exclusive', () => {
  const cues: Cue[] = [
    { start: 1, end: 2, text: 'a' },
    { start: 2, end: 3, text: 'b' },
    { start: 5, end: 6, text: 'c' },
  ];
  expect([0.5, 1, 1.99, 2, 3, 4, 5.5, 6, 9].map((t) => cueAt(cues, t))).toEqual(['', 'a', 'a', 'b', '', '', 'c', '', '']);
  expect(cueAt([], 1)).toBe('');
});

test('cueAt: overlapping cues show together, in cue order', () => {
  const srt = parseSrt(
    '1\n00:00:01,000 --> 00:00:10,000\nNarrator: long ago\n\n2\n00:00:02,000 --> 00:00:03,000\nHey!\n\n' +
      '3\n00:00:04,000 --> 00:00:06,000\nWho is there?\n',
  );
  expect([1.5, 2, 2.5, 3, 5, 6, 9.9, 10].map((t) => cueAt(srt, t))).toEqual([
    'Narrator: long ago',
    'Narrator: long ago\nHey!',
    'Narrator: long ago\nHey!',
    'Narrator: long ago',
    'Narrator: long ago\nWho is there?',
    'Narrator: long ago',
    'Narrator: long ago',
    '',
  ]);
  const ass = parseAss(
    '[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n' +
      'Dialogue: 0,0:00:01.00,0:00:04.00,Top,,0,0,0,,{\\an8}Sign: EXIT\n' +
      'Dialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,,Run!\n',
  );
  expect(cueAt(ass, 2)).toBe('Sign: EXIT\nRun!');
  expect(cueAt(ass, 4)).toBe('');
});
