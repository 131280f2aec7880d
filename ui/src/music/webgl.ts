// The WebGL2 renderer: the theme's four layers with parallax, the shader layers over them
// in their blend modes, load shedding and an adaptive render scale, and a flash guard that
// damps the output when its brightness swings too often.
import prelude from '../../pack/prelude.glsl?raw';
import { shellBridge } from '../bridge';
import type { Scene } from './moods';
import { drawingOf, themeOf, type Pack, type PackPrimitive } from './pack';
import { canvasSize, type FrameRecord, type Renderer } from './renderer';
import { AdaptiveScale, deviceTier, FlashGuard, shed, TIERS, useFloatTargets, type DeviceInfo, type Plan, type Tier, type TierName } from './tiers';

export const BLEND_CODES: Record<string, number> = {
  normal: 0, add: 1, screen: 2, multiply: 3, overlay: 4, hardLight: 5, softLight: 6,
  difference: 7, exclusion: 8, lighten: 9, darken: 10, colorDodge: 11, luminosity: 12,
};

const GROUPS = ['sky', 'far', 'mid', 'near'] as const;
const RASTER_W = 1600;
const RASTER_H = 1000;
const READINGS_EVERY = 30;

const VERTEX = `#version 300 es
in vec2 aPos;
out vec2 vUv;
void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }`;

const BACKGROUND = `#version 300 es
precision highp float;
in vec2 vUv;
out vec4 outColor;
uniform sampler2D uNew[4];
uniform sampler2D uOld[4];
uniform float uMix, uDim, uBass, uKick, uTime;
vec4 at(sampler2D t, vec2 uv, float s, vec2 off) {
  vec2 q = (uv - 0.5) / s + 0.5 - off;
  if (q.x < 0.0 || q.y < 0.0 || q.x > 1.0 || q.y > 1.0) return vec4(0.0);
  return texture(t, q);
}
vec3 over(vec3 b, vec4 s) { return mix(b, s.rgb / max(s.a, 1e-4), s.a); }
vec3 scene(sampler2D sky, sampler2D far, sampler2D mid, sampler2D near) {
  vec3 c = at(sky, vUv, 1.0, vec2(0.0)).rgb;
  c = over(c, at(far, vUv, 1.0 + uBass * 0.012, vec2(sin(uTime * 0.05) * 0.01, 0.0)));
  c = over(c, at(mid, vUv, 1.0 + uBass * 0.025, vec2(0.0, uBass * 0.004)));
  c = over(c, at(near, vUv, 1.0 + uBass * 0.045 + uKick * 0.01, vec2(0.0, uKick * 0.006)));
  return c;
}
void main() {
  vec3 n = scene(uNew[0], uNew[1], uNew[2], uNew[3]);
  vec3 o = scene(uOld[0], uOld[1], uOld[2], uOld[3]);
  outColor = vec4(mix(o, n, uMix) * uDim, 1.0);
}`;

const BLEND = `
uniform sampler2D uDst;
uniform sampler2D uPal;
uniform float uOpacity;
uniform int uBlend;
in vec2 vUv;
out vec4 outColor;
float lum(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 blendWith(vec3 b, vec3 s, int m) {
  if (m == 1) return min(b + s, 1.0);
  if (m == 2) return 1.0 - (1.0 - b) * (1.0 - s);
  if (m == 3) return b * s;
  if (m == 4) return mix(2.0 * b * s, 1.0 - 2.0 * (1.0 - b) * (1.0 - s), step(0.5, b));
  if (m == 5) return mix(2.0 * b * s, 1.0 - 2.0 * (1.0 - b) * (1.0 - s), step(0.5, s));
  if (m == 6) return (1.0 - 2.0 * s) * b * b + 2.0 * s * b;
  if (m == 7) return abs(b - s);
  if (m == 8) return b + s - 2.0 * b * s;
  if (m == 9) return max(b, s);
  if (m == 10) return min(b, s);
  if (m == 11) return min(b / max(1.0 - s, 1e-3), 1.0);
  if (m == 12) return clamp(b + (lum(s) - lum(b)), 0.0, 1.0);
  return s;
}
void main() {
  vec2 r = prim(vUv);
  vec3 s = texture(uPal, vec2(clamp(r.x, 0.0, 1.0), 0.5)).rgb;
  vec3 b = texture(uDst, vUv).rgb;
  outColor = vec4(mix(b, blendWith(b, s, uBlend), clamp(r.y, 0.0, 1.0) * uOpacity), 1.0);
}`;

const OUTPUT = `#version 300 es
precision highp float;
in vec2 vUv;
out vec4 outColor;
uniform sampler2D uCur;
uniform sampler2D uPrev;
uniform float uKeep, uTrail;
void main() {
  vec3 c = texture(uCur, vUv).rgb;
  vec3 p = texture(uPrev, vUv).rgb;
  c = max(c, p * uTrail);
  outColor = vec4(mix(c, p, uKeep), 1.0);
}`;

/** A 256-step ramp through the colours, mid-tones shifted by s (ends fixed). */
export function paletteRamp(colours: string[], s: number): Uint8Array {
  const rgb = colours.map((c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16)));
  const out = new Uint8Array(256 * 4);
  for (let i = 0; i < 256; i++) {
    const x = i / 255;
    const y = Math.min(1, Math.max(0, x + s * 4 * x * (1 - x)));
    const f = y * (rgb.length - 1);
    const k = Math.min(rgb.length - 2, Math.floor(f));
    const t = f - k;
    for (let ch = 0; ch < 3; ch++) out[i * 4 + ch] = Math.round(rgb[k][ch] * (1 - t) + rgb[k + 1][ch] * t);
    out[i * 4 + 3] = 255;
  }
  return out;
}

export function lighten(hex: string, amount: number): string {
  const c = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return '#' + c.map((v) => Math.round(v + (255 - v) * amount).toString(16).padStart(2, '0')).join('');
}

/** One group of a theme drawing as an SVG of its own (empty when the drawing lacks it). */
export function groupSvg(svg: string, group: string): string {
  const drawing = drawingOf(svg);
  const open = drawing.match(/<svg[^>]*>/)?.[0] ?? '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 160 100">';
  const defs = drawing.match(/<defs>[\s\S]*?<\/defs>/)?.[0] ?? '';
  const g = drawing.match(new RegExp(`<g id="${group}">[\\s\\S]*?</g>\\s*(?=<g id=|<metadata|</svg>)`))?.[0] ?? '';
  const sized = open.replace('<svg', `<svg width="${RASTER_W}" height="${RASTER_H}" preserveAspectRatio="xMidYMid slice"`);
  return `${sized}${defs}${g}</svg>`;
}

interface Target {
  fb: WebGLFramebuffer;
  tex: WebGLTexture;
  w: number;
  h: number;
}

export class WebglRenderer implements Renderer {
  readonly kind = 'webgl2' as const;
  private readonly gl: WebGL2RenderingContext;
  readonly tier: TierName;
  private readonly t: Tier;
  private readonly float: boolean;
  private readonly quad: WebGLVertexArrayObject;
  private readonly bg: WebGLProgram;
  private readonly out: WebGLProgram;
  private layers = new Map<string, WebGLProgram>();
  private pack: Pack | null = null;
  private scene: Scene | null = null;
  private plan: Plan | null = null;
  private themeTex = new Map<string, WebGLTexture[]>();
  private current = '';
  private previous = '';
  private changedAt = -Infinity;
  private palTex: WebGLTexture;
  private palShift = NaN;
  private targets: Target[] = [];
  private history: Target[] = [];
  private readonly probe: Target;
  private readonly adapt: AdaptiveScale;
  private readonly guard = new FlashGuard();
  private safety = false;
  private reduced = false;
  private fixed: { width: number; height: number } | null = null;
  private frames = 0;
  private lastFrameMs = 0;
  private intervals: number[] = [];
  private readonly pixels = new Uint8Array(16 * 9 * 4);

  constructor(
    private readonly canvas: HTMLCanvasElement,
    device?: Partial<DeviceInfo>,
  ) {
    const gl = canvas.getContext('webgl2', { alpha: false, antialias: false, preserveDrawingBuffer: false });
    if (!gl) throw new Error('no webgl2');
    this.gl = gl;
    const info = this.deviceInfo(device);
    this.tier = deviceTier(info);
    this.t = TIERS[this.tier];
    this.float = useFloatTargets(this.tier, info);
    this.bg = this.program(BACKGROUND);
    this.out = this.program(OUTPUT);
    const vao = gl.createVertexArray()!;
    gl.bindVertexArray(vao);
    const buf = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buf);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    this.quad = vao;
    this.palTex = this.texture(256, 1, null);
    this.probe = this.target(16, 9, false);
    this.adapt = new AdaptiveScale(this.t, () => this.ceiling());
    canvas.dataset.tier = this.tier;
  }

  private deviceInfo(given?: Partial<DeviceInfo>): DeviceInfo {
    const gl = this.gl;
    let renderer = String(gl.getParameter(gl.RENDERER) ?? '');
    const dbg = gl.getExtension('WEBGL_debug_renderer_info');
    if (dbg && /webkit|mozilla|generic|^$/i.test(renderer)) renderer = String(gl.getParameter(dbg.UNMASKED_RENDERER_WEBGL) ?? renderer);
    const nav = typeof navigator !== 'undefined' ? (navigator as Navigator & { deviceMemory?: number; userAgentData?: { mobile?: boolean } }) : null;
    return {
      renderer,
      cores: nav?.hardwareConcurrency ?? 4,
      memoryGb: nav?.deviceMemory ?? null,
      maxTexture: Number(gl.getParameter(gl.MAX_TEXTURE_SIZE)) || 0,
      mobile: !!nav?.userAgentData?.mobile || /Mobi|Android/i.test(nav?.userAgent ?? ''),
      floatTargets: !!gl.getExtension('EXT_color_buffer_float'),
      software: shellBridge()?.softwareRender === true,
      ...given,
    };
  }

  private program(fragment: string): WebGLProgram {
    const gl = this.gl;
    const compile = (type: number, src: string) => {
      const s = gl.createShader(type)!;
      gl.shaderSource(s, src);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS) && !gl.isContextLost()) throw new Error(`shader: ${gl.getShaderInfoLog(s)}`);
      return s;
    };
    const p = gl.createProgram()!;
    gl.attachShader(p, compile(gl.VERTEX_SHADER, VERTEX));
    gl.attachShader(p, compile(gl.FRAGMENT_SHADER, fragment));
    gl.bindAttribLocation(p, 0, 'aPos');
    gl.linkProgram(p);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS) && !gl.isContextLost()) throw new Error(`link: ${gl.getProgramInfoLog(p)}`);
    return p;
  }

  private texture(w: number, h: number, data: Uint8Array | null, float = false): WebGLTexture {
    const gl = this.gl;
    const tex = gl.createTexture()!;
    gl.bindTexture(gl.TEXTURE_2D, tex);
    if (float) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA16F, w, h, 0, gl.RGBA, gl.HALF_FLOAT, null);
    else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, data);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return tex;
  }

  private target(w: number, h: number, float: boolean): Target {
    const gl = this.gl;
    const tex = this.texture(w, h, null, float);
    const fb = gl.createFramebuffer()!;
    gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return { fb, tex, w, h };
  }

  private freeTarget(t: Target): void {
    this.gl.deleteFramebuffer(t.fb);
    this.gl.deleteTexture(t.tex);
  }

  setPack(pack: Pack): void {
    this.pack = pack;
    for (const p of this.layers.values()) this.gl.deleteProgram(p);
    this.layers.clear();
    for (const prim of pack.primitives) this.layers.set(prim.id, this.program(`#version 300 es\n${prelude}\n${prim.src}\n${BLEND}`));
  }

  setScene(scene: Scene): void {
    const old = this.scene;
    this.scene = scene;
    if (!this.pack) return;
    if (scene.theme !== this.current) {
      this.previous = this.current || scene.theme;
      this.current = scene.theme;
      this.changedAt = old ? NaN : -Infinity;
      this.rasterise(scene.theme);
    }
    this.palShift = NaN;
    this.replan();
  }

  private replan(): void {
    if (!this.scene || !this.pack) return;
    const prims = new Map<string, PackPrimitive>(this.pack.primitives.map((p) => [p.id, p]));
    const planned = this.scene.layers.map((l) => ({ id: l.id, opacity: l.opacity, gpuMs: prims.get(l.src)?.m.cost.gpuMs ?? 0.5, fx: [], needs: [] }));
    this.plan = shed(planned, !this.reduced, this.t, this.adapt.level);
    this.adapt.minLevel = this.plan.level;
    if (this.adapt.level < this.plan.level) this.adapt.level = this.plan.level;
  }

  private rasterise(slug: string): void {
    if (!this.pack || this.themeTex.has(slug)) return;
    const gl = this.gl;
    const theme = themeOf(this.pack, slug);
    const texs = GROUPS.map(() => this.texture(1, 1, new Uint8Array(4)));
    this.themeTex.set(slug, texs);
    GROUPS.forEach((group, i) => {
      const img = new Image();
      img.onload = () => {
        if (gl.isContextLost()) return;
        const c = document.createElement('canvas');
        c.width = RASTER_W;
        c.height = RASTER_H;
        c.getContext('2d')?.drawImage(img, 0, 0, RASTER_W, RASTER_H);
        gl.bindTexture(gl.TEXTURE_2D, texs[i]);
        gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, true);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, c);
        gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      };
      img.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(groupSvg(theme.svg, group))}`;
    });
  }

  setReducedMotion(on: boolean): void {
    this.reduced = on;
    this.replan();
  }

  setSafety(on: boolean): void {
    this.safety = on;
  }

  setFixedSize(size: { width: number; height: number } | null): void {
    this.fixed = size;
  }

  /** The largest scale that keeps the canvas within the tier's most pixels. */
  private ceiling(): number {
    const { width, height } = canvasSize(this.canvas, this.fixed);
    return Math.min(1, Math.sqrt(this.t.mostPixels / Math.max(1, width * height)));
  }

  private ensureTargets(w: number, h: number): void {
    if (this.targets.length && this.targets[0].w === w && this.targets[0].h === h) return;
    for (const t of [...this.targets, ...this.history]) this.freeTarget(t);
    this.targets = [this.target(w, h, this.float), this.target(w, h, this.float)];
    this.history = [this.target(w, h, false), this.target(w, h, false)];
  }

  private uniforms(p: WebGLProgram, f: FrameRecord, w: number, h: number, params: number[]): void {
    const gl = this.gl;
    const s = this.scene!;
    const k = 0.5 + s.master.intensity;
    const set = (n: string, v: number) => gl.uniform1f(gl.getUniformLocation(p, n), v);
    set('uTime', f.time * s.master.speed);
    set('uBeat', f.beat);
    set('uPhase', f.beat - Math.floor(f.beat));
    set('uBar', Math.floor(f.beat / 4));
    set('uBass', Math.min(1, f.features.bass * k));
    set('uMid', Math.min(1, f.features.mid * k));
    set('uHigh', Math.min(1, f.features.high * k));
    set('uEnergy', Math.min(1, f.features.energy * k));
    set('uOnset', f.features.onset);
    set('uSection', 0);
    set('uSeed', s.seed);
    set('uKick', Math.min(1, f.features.kick * k));
    gl.uniform2f(gl.getUniformLocation(p, 'uRes'), w, h);
    gl.uniform2f(gl.getUniformLocation(p, 'uParams'), params[0] ?? 0, params[1] ?? 0);
  }

  private draw(to: Target | null, w: number, h: number): void {
    const gl = this.gl;
    gl.bindFramebuffer(gl.FRAMEBUFFER, to ? to.fb : null);
    gl.viewport(0, 0, w, h);
    gl.bindVertexArray(this.quad);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  private bind(p: WebGLProgram, name: string, unit: number, tex: WebGLTexture): void {
    const gl = this.gl;
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, tex);
    gl.uniform1i(gl.getUniformLocation(p, name), unit);
  }

  frame(f: FrameRecord): void {
    const gl = this.gl;
    if (gl.isContextLost()) throw new Error('webgl context lost');
    if (!this.scene || !this.pack || !this.plan) return;
    this.measure(f.epochMs);
    const full = canvasSize(this.canvas, this.fixed);
    const { width, height } = canvasSize(this.canvas, this.fixed, this.adapt.scale);
    if (this.canvas.width !== width) this.canvas.width = width;
    if (this.canvas.height !== height) this.canvas.height = height;
    void full;
    this.ensureTargets(width, height);
    const scene = this.scene;
    if (Number.isNaN(this.changedAt)) this.changedAt = f.beat;
    const fade = scene.fadeBeats > 0 ? Math.min(1, Math.max(0, (f.beat - this.changedAt) / scene.fadeBeats)) : 1;
    this.updatePalette(f.features.centroid);

    const bg = this.bg;
    gl.useProgram(bg);
    const now = this.themeTex.get(this.current) ?? [];
    const old = this.themeTex.get(this.previous) ?? now;
    now.forEach((t, i) => this.bind(bg, `uNew[${i}]`, i, t));
    old.forEach((t, i) => this.bind(bg, `uOld[${i}]`, 4 + i, t));
    const set = (p: WebGLProgram, n: string, v: number) => gl.uniform1f(gl.getUniformLocation(p, n), v);
    set(bg, 'uMix', fade);
    set(bg, 'uDim', scene.master.brightness);
    set(bg, 'uBass', f.features.bass);
    set(bg, 'uKick', f.features.kick);
    set(bg, 'uTime', f.time);
    let src = 0;
    this.draw(this.targets[src], width, height);

    const prims = new Map(this.pack.primitives.map((p) => [p.id, p]));
    const kept = new Set(this.plan.layers.map((l) => l.id));
    for (const layer of scene.layers) {
      const p = this.layers.get(layer.src);
      if (!p || !kept.has(layer.id)) continue;
      gl.useProgram(p);
      this.uniforms(p, f, width, height, layer.params.length ? layer.params : (prims.get(layer.src)?.m.params.map((x) => x.default) ?? []));
      this.bind(p, 'uDst', 0, this.targets[src].tex);
      this.bind(p, 'uPal', 1, this.palTex);
      set(p, 'uOpacity', layer.opacity * (0.6 + 0.4 * scene.master.intensity));
      gl.uniform1i(gl.getUniformLocation(p, 'uBlend'), BLEND_CODES[layer.blend] ?? 0);
      this.draw(this.targets[1 - src], width, height);
      src = 1 - src;
    }

    const out = this.out;
    gl.useProgram(out);
    this.bind(out, 'uCur', 0, this.targets[src].tex);
    this.bind(out, 'uPrev', 1, this.history[0].tex);
    set(out, 'uKeep', this.safety ? this.guard.damping : 0);
    set(out, 'uTrail', this.plan.feedback ? 0.35 : 0);
    this.draw(this.history[1], width, height);
    [this.history[0], this.history[1]] = [this.history[1], this.history[0]];

    gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.history[0].fb);
    gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
    gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, gl.COLOR_BUFFER_BIT, gl.NEAREST);
    if (this.safety) this.check(f.epochMs, width, height);
    this.frames++;
  }

  private updatePalette(centroid: number): void {
    const s = Math.round((centroid - 0.5) * 0.3 * 50) / 50;
    if (s === this.palShift || !this.scene) return;
    this.palShift = s;
    const p = this.scene.palette;
    const accent = this.scene.accent ?? p[3];
    const gl = this.gl;
    gl.bindTexture(gl.TEXTURE_2D, this.palTex);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, paletteRamp([p[0], p[1], accent, lighten(accent, 0.55)], s));
  }

  /** Reads the output back small and feeds its brightness to the flash guard. */
  private check(ms: number, w: number, h: number): void {
    const gl = this.gl;
    gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.history[0].fb);
    gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, this.probe.fb);
    gl.blitFramebuffer(0, 0, w, h, 0, 0, 16, 9, gl.COLOR_BUFFER_BIT, gl.LINEAR);
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.probe.fb);
    gl.readPixels(0, 0, 16, 9, gl.RGBA, gl.UNSIGNED_BYTE, this.pixels);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    let y = 0;
    let red = 0;
    let all = 0;
    for (let i = 0; i < this.pixels.length; i += 4) {
      const r = this.pixels[i];
      const g = this.pixels[i + 1];
      const b = this.pixels[i + 2];
      y += (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
      red += r;
      all += r + g + b;
    }
    this.guard.push(ms, y / (16 * 9), all > 0 ? red / all : 0);
  }

  private measure(ms: number): void {
    if (this.lastFrameMs) this.intervals.push(ms - this.lastFrameMs);
    this.lastFrameMs = ms;
    if (this.intervals.length < READINGS_EVERY) return;
    const avg = this.intervals.reduce((a, b) => a + b, 0) / this.intervals.length;
    const missed = this.intervals.filter((d) => d > 20).length / this.intervals.length;
    this.intervals = [];
    const level = this.adapt.level;
    this.adapt.reading({ avgMs: avg, gpuMs: null, missed });
    if (this.adapt.level !== level && this.scene && this.pack) {
      const prims = new Map<string, PackPrimitive>(this.pack.primitives.map((p) => [p.id, p]));
      const planned = this.scene.layers.map((l) => ({ id: l.id, opacity: l.opacity, gpuMs: prims.get(l.src)?.m.cost.gpuMs ?? 0.5, fx: [], needs: [] }));
      this.plan = shed(planned, !this.reduced, this.t, this.adapt.level);
    }
  }

  destroy(): void {
    const gl = this.gl;
    for (const t of [...this.targets, ...this.history, this.probe]) this.freeTarget(t);
    for (const texs of this.themeTex.values()) texs.forEach((t) => gl.deleteTexture(t));
    for (const p of this.layers.values()) gl.deleteProgram(p);
    gl.deleteProgram(this.bg);
    gl.deleteProgram(this.out);
    gl.getExtension('WEBGL_lose_context')?.loseContext();
  }

  stats(): Record<string, unknown> {
    return { frames: this.frames, tier: this.tier, scale: this.adapt.scale, level: this.adapt.level, passes: this.plan?.passes ?? 0, damping: this.guard.damping };
  }
}
