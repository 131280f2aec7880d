// One mote per cell, each circling its cell once every 16 beats.
vec2 prim(vec2 uv) {
  vec2 p = centred(uv) * uParams.x;
  vec2 cell = floor(p);
  vec2 f = fract(p) - 0.5;
  float h = hash21(cell + uSeed);
  float a = TAU * (uBeat / 16.0 + h);
  vec2 m = vec2(cos(a), sin(a)) * (0.18 + 0.14 * h);
  float r = (0.035 + uHigh * 0.05) * uParams.y;
  float d = length(f - m);
  float mote = smoothstep(r, r * 0.3, d) * step(0.35, h);
  return vec2(clamp(0.6 + 0.4 * h, 0.0, 1.0), mote);
}
