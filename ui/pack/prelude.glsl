// Shared by every primitive: the frame's clock and audio, the layer's parameters, and
// a few noise and geometry helpers.
precision highp float;

uniform float uTime;
uniform float uBeat;
uniform float uPhase;
uniform float uBar;
uniform float uBass;
uniform float uMid;
uniform float uHigh;
uniform float uEnergy;
uniform float uOnset;
uniform float uSection;
uniform float uSeed;
uniform float uKick;
uniform vec2 uRes;
uniform vec2 uParams;

#define TAU 6.28318530718

float hash11(float n) {
  return fract(sin(n * 12.9898 + 4.1414) * 43758.5453);
}

float hash21(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float vnoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hash21(i);
  float b = hash21(i + vec2(1.0, 0.0));
  float c = hash21(i + vec2(0.0, 1.0));
  float d = hash21(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float fbm(vec2 p) {
  float s = 0.0;
  float a = 0.5;
  for (int i = 0; i < 5; i++) {
    s += a * vnoise(p);
    p = p * 2.03 + vec2(17.1, 9.7);
    a *= 0.5;
  }
  return s;
}

mat2 rot2(float a) {
  float c = cos(a);
  float s = sin(a);
  return mat2(c, -s, s, c);
}

// The coordinate about the centre, x stretched by the aspect so circles stay round.
vec2 centred(vec2 uv) {
  vec2 p = uv - 0.5;
  p.x *= uRes.x / max(uRes.y, 1.0);
  return p;
}
