'use strict';
// Runs `fn` `runs` times and gives the median, fastest and slowest time in milliseconds, with the
// last result.
function measure(runs, fn) {
  const times = [];
  let result;
  for (let i = 0; i < runs; i += 1) {
    const start = process.hrtime.bigint();
    result = fn();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], min: times[0], max: times[times.length - 1], result };
}

module.exports = { measure };
