// Each shader primitive of the theme pack (from its sources) drawn by Chromium's WebGL2 (SwiftShader here):
// the frame at beat b equals the frame at b plus the primitive's loop length, and differs
// half a loop later.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launch, uiDir } from './harness.mjs';

let browser;
let page;
const prelude = readFileSync(join(uiDir, 'pack', 'prelude.glsl'), 'utf8');
const dir = join(uiDir, 'pack', 'primitives');
const primitives = JSON.parse(readFileSync(join(dir, 'order.json'), 'utf8')).map((id) => ({
  id,
  src: readFileSync(join(dir, `${id}.glsl`), 'utf8'),
  m: JSON.parse(readFileSync(join(dir, `${id}.json`), 'utf8')).m,
}));

before(async () => {
  browser = await launch(['--enable-unsafe-swiftshader']);
  page = await browser.newPage();
  await page.setContent('<canvas width="96" height="60"></canvas>');
});
after(async () => browser?.close());

/** The primitive's level and coverage over the canvas at each beat, as bytes. */
function frames(src, params, beats) {
  return page.evaluate(
    ({ prelude, src, params, beats }) => {
      const gl = document.querySelector('canvas').getContext('webgl2', { preserveDrawingBuffer: true });
      if (!gl) return null;
      const shader = (type, text) => {
        const s = gl.createShader(type);
        gl.shaderSource(s, text);
        gl.compileShader(s);
        if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
        return s;
      };
      const p = gl.createProgram();
      gl.attachShader(p, shader(gl.VERTEX_SHADER, '#version 300 es\nin vec2 a; void main() { gl_Position = vec4(a, 0.0, 1.0); }'));
      gl.attachShader(p, shader(gl.FRAGMENT_SHADER, `#version 300 es\n${prelude}\n${src}\nout vec4 o;\nvoid main() { vec2 r = prim(gl_FragCoord.xy / uRes); o = vec4(r, 0.0, 1.0); }`));
      gl.linkProgram(p);
      gl.useProgram(p);
      const buf = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, buf);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      const set = (n, v) => gl.uniform1f(gl.getUniformLocation(p, n), v);
      gl.uniform2f(gl.getUniformLocation(p, 'uRes'), 96, 60);
      gl.uniform2f(gl.getUniformLocation(p, 'uParams'), params[0], params[1]);
      for (const [n, v] of [['uBass', 0.4], ['uMid', 0.3], ['uHigh', 0.5], ['uEnergy', 0.6], ['uKick', 0.2], ['uSeed', 53], ['uTime', 7]]) set(n, v);
      return beats.map((b) => {
        set('uBeat', b);
        set('uPhase', b - Math.floor(b));
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        const px = new Uint8Array(96 * 60 * 4);
        gl.readPixels(0, 0, 96, 60, gl.RGBA, gl.UNSIGNED_BYTE, px);
        return Array.from(px);
      });
    },
    { prelude, src, params, beats },
  );
}

for (const prim of primitives) {
  test(`${prim.id} repeats after ${prim.m.loop.beats} beats`, async () => {
    const loop = prim.m.loop.beats;
    const b = 3.37;
    const got = await frames(prim.src, prim.m.params.map((q) => q.default), [b, b + loop, b + loop / 2 + 0.25]);
    assert.ok(got, 'WebGL2 is there');
    const [at, again, later] = got;
    const most = (x, y) => x.reduce((m, v, i) => Math.max(m, Math.abs(v - y[i])), 0);
    assert.ok(most(at, again) <= 3, `frames one loop apart differ by up to ${most(at, again)}`);
    assert.ok(most(at, later) > 10, 'the picture moves within a loop');
    assert.ok(at.some((v, i) => i % 4 === 1 && v > 0), 'it covers something');
  });
}
