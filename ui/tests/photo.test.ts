import { describe, expect, test } from 'vitest';
import { axisOffset, fitScale, rememberThumb, stepIn, stepOut, stripRange, thumbCache, VisitHistory } from '../src/viewers/photo';

describe('zoom', () => {
  test('fit never enlarges; steps include the fit scale', () => {
    expect(fitScale(400, 300, 1000, 800)).toBe(1);
    expect(fitScale(4000, 3000, 1000, 600)).toBe(0.2);
    expect(fitScale(0, 0, 1000, 600)).toBe(1);
    // A fitted small image steps in to 125 %; a fitted large one steps through its fit.
    expect(stepIn(1, 1)).toBe(1.25);
    expect(stepIn(0.2, 0.2)).toBe(0.25);
    expect(stepOut(0.3, 0.2)).toBe(0.25);
    expect(stepOut(0.25, 0.2)).toBe(0.2);
    expect(stepIn(16, 1)).toBeNull();
    expect(stepOut(0.05, 0.05)).toBeNull();
  });
  test('an image that fits is centred, a larger one stays inside the pane', () => {
    expect(axisOffset(400, 1, 1000, -50)).toBe(300);
    expect(axisOffset(400, 4, 1000, 100)).toBe(0);
    expect(axisOffset(400, 4, 1000, -900)).toBe(-600);
    expect(axisOffset(400, 4, 1000, -300)).toBe(-300);
  });
});

test('the strip renders only what is near its visible part', () => {
  expect(stripRange(0, 700, 3000)).toEqual([0, 15]);
  expect(stripRange(70_000, 700, 3000)).toEqual([994, 1015]);
  expect(stripRange(209_400, 700, 3000)).toEqual([2986, 2999]);
  expect(stripRange(0, 700, 4)).toEqual([0, 3]);
});

describe('visit history', () => {
  test('back and forward; a new visit drops the forward part', () => {
    const h = new VisitHistory(0);
    h.visit(3);
    h.visit(5);
    expect(h.back()).toBe(3);
    expect(h.back()).toBe(0);
    expect(h.back()).toBeNull();
    expect(h.forward()).toBe(3);
    h.visit(7);
    expect(h.forward()).toBeNull();
    expect(h.list).toEqual([0, 3, 7]);
    h.visit(7);
    expect(h.list).toEqual([0, 3, 7]);
  });
  test('keeps the latest 500 visits', () => {
    const h = new VisitHistory(0);
    for (let i = 1; i <= 700; i += 1) h.visit(i);
    expect(h.list.length).toBe(500);
    expect(h.list[0]).toBe(201);
    expect(h.list[499]).toBe(700);
    expect(h.at).toBe(499);
  });
});

test('the thumbnail cache keeps 1500 entries and revokes what it drops', () => {
  const revoked: string[] = [];
  const original = URL.revokeObjectURL;
  URL.revokeObjectURL = (u: string) => void revoked.push(u);
  try {
    thumbCache.clear();
    for (let i = 0; i < 1502; i += 1) rememberThumb(`/p/${i}.jpg`, i === 1 ? '' : `blob:${i}`);
    expect(thumbCache.size).toBe(1500);
    expect(thumbCache.has('/p/0.jpg')).toBe(false);
    expect(thumbCache.has('/p/1.jpg')).toBe(false);
    expect(revoked).toEqual(['blob:0']);
  } finally {
    URL.revokeObjectURL = original;
    thumbCache.clear();
  }
});
