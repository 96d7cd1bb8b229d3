// vyk_simunit: the simulated sensor unit as a program. It links a
// pseudo-terminal at --link PATH, answers the protocol from the scenario given
// by its options until SIGTERM or SIGINT, then removes the link.

#include <csignal>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <pthread.h>
#include <string>
#include <vector>

#include "tools/simunit/lib/boot_loader.h"
#include "tools/simunit/lib/conversions.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace {

using vyk::sim::Scenario;

// Reads the command line into a Scenario, boot-loader options and two fault settings, checks them,
// then serves a SimulatedUnit on a pseudo-terminal linked at the given path. Every numeric option
// goes through one table that maps its name to the double it fills; options that must be whole
// numbers are read as doubles, then checked and converted after the loop. The main thread blocks
// the stop and reset signals before the unit is made, then polls for them every 200 ms. Between
// signals it switches the noise on once its start time passes and reports each boot-loader session
// that ends. A stop signal stops the unit before the program exits.
const char* const kUsage = R"(Usage: vyk_simunit --link PATH [options]

Serves a simulated sensor unit on a pseudo-terminal linked at PATH (for
example ~/.config/Vyk/ports/COM1) until SIGTERM or SIGINT; then removes the
link. Defaults: a clear, dry, dark and calm night, firmware 5.82, all sensors.

  --link PATH             where to put the link (required)
  --firmware TEXT         version text, e.g. 5.71 (default 5.82)
  --serial TEXT           serial number, up to 4 characters (default 1234)
  --sky C                 infrared sky temperature (default -25)
  --ambient C             ambient temperature (default 10)
  --rain-temp C           rain-sensor temperature (default 16)
  --hum-temp C            humidity-sensor temperature (default: the ambient)
  --rain-freq HZ          rain-sensor frequency (default 3400, dry)
  --ldr KOHM              light-dependent resistor, firmware before 6 (default 3000)
  --light-count N         light count 0..50000, firmware 6 and later (default 10)
  --sqm MAG               fit a sky-quality sensor showing MAG mag/arcsec^2
  --sqm-freq HZ           fit a sky-quality sensor with this frequency
  --wind KMH              wind speed (default 2)
  --humidity PCT          relative humidity (default 60)
  --pressure HPA          absolute pressure (default 1013.25)
  --supply V              supply voltage (default 5)
  --no-anemometer         no anemometer fitted
  --humidity-sensor KIND  none, older or newer (default newer)
  --no-pressure           no pressure sensor fitted
  --humidity-answers HOW  how the humidity sensor answers: readings, marker (all
                          ones, 65535, as a sensor that has died) or none (no
                          block at all) (default readings)
  --pressure-answers HOW  the same for the pressure sensor
  --wind-answers HOW      readings or none, for the anemometer's speed
  --relay STATE           opened or closed (default opened)
  --heater-duty N         heater duty 0..1023 at start (default 0)
  --heater-model          rain-sensor temperature follows the heater duty
  --heater-rise C         rise at full duty for --heater-model (default 20)
  --baud N                pace answers at N baud (default 9600; 0: no pacing)
  --delay MS              answer every command MS milliseconds late
  --noise MODE            a noisy line in place of whole answers: random (random
                          bytes instead of each answer), half (each answer cut
                          in half) or late (whole answers, --delay MS late or
                          6000 ms without it)
  --noise-from S          start the noise S seconds after the start (default 0)
  --log FILE              append every command and answer to FILE

The boot loader (for the firmware loader):
  --boot-loader           have one: firmware above 5.71 restarts into it after
                          "O!", "O!", "T!"; SIGUSR1 presses the reset button
  --boot-baud N           line speed it waits for (default 56000)
  --boot-image FILE       write each image it receives to FILE
  --boot-requests-before N  send N requests before the handshake
  --boot-duplicate-handshake  send one more "c" after the "d"
  --boot-duplicate-request K  send request K (0: high count byte) twice
  --boot-stall-after K    go silent after K requests
  --help                  this text
)";

// Succeeds only when from_chars takes in the whole text, so "12x", "" and "1,5" all fail;
// from_chars reads "." as the decimal point whatever the locale. With trailing text, out may
// already hold the leading number when this returns false, but every caller exits on false.
bool parseNumber(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// Local wall-clock time to the millisecond, used to prefix each line of the --log file; the
// millisecond part is tv_nsec / 1000000, so 999999999 ns gives ".999".
std::string timeStamp() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  ::localtime_r(&ts.tv_sec, &local);
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  // Writes the millisecond suffix straight after the text strftime wrote, in the room left in the
  // same 64-byte buffer.
  std::snprintf(buf + n, sizeof buf - n, ".%03ld", ts.tv_nsec / 1000000);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  Scenario s;
  std::string link;
  std::string logFile;
  int baud = 9600;
  double delayMs = 0;
  vyk::sim::Noise noise = vyk::sim::Noise::None;
  double noiseFromS = 0;
  // The humidity-sensor temperature follows the ambient one only when --hum-temp is absent; this
  // can be decided only after every option is read, because --ambient may come after --hum-temp.
  bool humTempGiven = false;
  // Read only when sqmMagnitudeGiven is set, so the -1 never reaches the scenario.
  double sqmMagnitude = -1;
  bool sqmMagnitudeGiven = false;

  // Each entry points at the double its option overwrites: most point into the Scenario, some
  // point to locals of main.
  std::map<std::string, double*> numbers = {
      {"--sky", &s.skyTemp},           {"--ambient", &s.ambientTemp},   {"--rain-temp", &s.rainSensorTemp},
      {"--hum-temp", &s.humiditySensorTemp}, {"--rain-freq", &s.rainFrequency}, {"--ldr", &s.ldrKilohms},
      {"--light-count", &s.lightCount}, {"--sqm-freq", &s.skyQualityHz}, {"--wind", &s.windKmh},
      {"--humidity", &s.humidity},     {"--pressure", &s.pressure},     {"--supply", &s.supplyVolts},
      {"--heater-rise", &s.heaterRise}, {"--delay", &delayMs},          {"--sqm", &sqmMagnitude},
      {"--noise-from", &noiseFromS}};
  // Heater duty and baud are whole numbers in the unit, so they are parsed as doubles here and
  // checked and converted after the loop.
  double duty = s.heaterDuty;
  double baudValue = baud;
  numbers["--heater-duty"] = &duty;
  numbers["--baud"] = &baudValue;
  vyk::sim::BootLoaderOptions boot;
  std::string bootImage;
  // -1 is the default for the duplicate-request and stall options and the lowest value the later
  // check lets through, and it is passed on to BootLoaderOptions as it is.
  double bootBaud = boot.bootBaud, bootBefore = 0, bootDuplicate = -1, bootStall = -1;
  numbers["--boot-baud"] = &bootBaud;
  numbers["--boot-requests-before"] = &bootBefore;
  numbers["--boot-duplicate-request"] = &bootDuplicate;
  numbers["--boot-stall-after"] = &bootStall;

  const std::vector<std::string> args(argv + 1, argv + argc);
  // Prints the message with a pointer to --help and returns exit status 2, which the caller
  // returns from main.
  auto bad = [](const std::string& message) {
    std::cerr << "vyk_simunit: " << message << "\n(vyk_simunit --help lists the options)\n";
    return 2;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // Options that take no value are matched before the value check, so one of them can come last
    // on the line.
    if (a == "--no-anemometer") { s.hasAnemometer = false; continue; }
    if (a == "--no-pressure") { s.hasPressure = false; continue; }
    if (a == "--heater-model") { s.heaterModel = true; continue; }
    if (a == "--boot-loader") { boot.enabled = true; continue; }
    if (a == "--boot-duplicate-handshake") { boot.duplicateHandshake = true; continue; }
    // Every other option takes the next argument as its value, even one that starts with "--":
    // "--link --sky" sets the link to "--sky". An unknown option given last is reported as needing
    // a value, not as unknown.
    if (i + 1 >= args.size()) return bad("option " + a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--link") { link = v; continue; }
    if (a == "--log") { logFile = v; continue; }
    if (a == "--boot-image") { bootImage = v; continue; }
    if (a == "--firmware") { s.firmware = v; continue; }
    if (a == "--noise") {
      if (!vyk::sim::noiseFromName(v, noise)) return bad("--noise takes random, half or late, not \"" + v + "\"");
      continue;
    }
    if (a == "--serial") { s.serial = v; continue; }
    if (a == "--humidity-sensor") {
      if (v == "none") s.humiditySensor = vyk::sim::HumiditySensor::None;
      else if (v == "older") s.humiditySensor = vyk::sim::HumiditySensor::Older;
      else if (v == "newer") s.humiditySensor = vyk::sim::HumiditySensor::Newer;
      else return bad("--humidity-sensor takes none, older or newer, not \"" + v + "\"");
      continue;
    }
    // The anemometer has no marker answer, so "marker" given to --wind-answers falls through to
    // the error.
    if (a == "--humidity-answers" || a == "--pressure-answers" || a == "--wind-answers") {
      vyk::sim::SensorAnswers how;
      const bool wind = a == "--wind-answers";
      if (v == "readings") how = vyk::sim::SensorAnswers::Readings;
      else if (v == "none") how = vyk::sim::SensorAnswers::NoBlock;
      else if (v == "marker" && !wind) how = vyk::sim::SensorAnswers::ErrorMarker;
      else return bad(a + (wind ? " takes readings or none" : " takes readings, marker or none") + ", not \"" + v + "\"");
      (wind ? s.windAnswers : a == "--pressure-answers" ? s.pressureAnswers : s.humidityAnswers) = how;
      continue;
    }
    if (a == "--relay") {
      if (v == "opened") s.relay = vyk::sim::kRelayOpened;
      else if (v == "closed") s.relay = vyk::sim::kRelayClosed;
      else return bad("--relay takes opened or closed, not \"" + v + "\"");
      continue;
    }
    // Anything not matched above must be a numeric option; an unknown name fails here, after its
    // value has been taken.
    const auto it = numbers.find(a);
    if (it == numbers.end()) return bad("unknown option " + a);
    if (!parseNumber(v, *it->second)) return bad(a + " takes a number (with \".\"), not \"" + v + "\"");
    if (a == "--hum-temp") humTempGiven = true;
    // --sqm-freq alone is enough to fit the sky-quality sensor.
    if (a == "--sqm-freq") s.hasSkyQuality = true;
    if (a == "--sqm") sqmMagnitudeGiven = true;
  }
  if (link.empty()) return bad("--link PATH is required");
  if (!humTempGiven) s.humiditySensorTemp = s.ambientTemp;
  if (sqmMagnitudeGiven) {
    s.hasSkyQuality = true;
    // The magnitude is turned into a frequency with the final ambient temperature. When both --sqm
    // and --sqm-freq are given, this overwrites the --sqm-freq value.
    s.skyQualityHz = vyk::sim::skyQualityFrequency(sqmMagnitude, s.ambientTemp);
  }
  // static_cast<int> truncates, so 2.5 differs from 2 and is refused; NaN compares unequal to
  // anything and is refused too. The baud limits are tested on the double, before the conversion
  // to int.
  if (duty != static_cast<int>(duty) || baudValue != static_cast<int>(baudValue) || baudValue < 0 ||
      baudValue > 4000000 || delayMs < 0 || delayMs > 3600000 || noiseFromS < 0 || noiseFromS > 86400) {
    return bad("--heater-duty and --baud take whole numbers, --delay 0 to 3600000, --noise-from 0 to 86400");
  }
  // Each boot value must be a whole number from -1 to 4000000; the next line narrows the baud and
  // the request count further.
  for (double v : {bootBaud, bootBefore, bootDuplicate, bootStall}) {
    if (v != static_cast<int>(v) || v < -1 || v > 4000000) return bad("the --boot-... options take whole numbers");
  }
  if (bootBaud <= 0 || bootBefore < 0) return bad("--boot-baud takes a rate above 0, --boot-requests-before 0 or more");
  boot.bootBaud = static_cast<int>(bootBaud);
  boot.requestsBeforeHandshake = static_cast<int>(bootBefore);
  boot.duplicateRequestAt = static_cast<int>(bootDuplicate);
  boot.stallAfterRequests = static_cast<int>(bootStall);
  // Whether the boot loader is entered on command depends only on the firmware version text.
  boot.resetsOnCommand = vyk::sim::firmwareResetsItself(s.firmware);
  s.heaterDuty = static_cast<int>(duty);
  baud = static_cast<int>(baudValue);
  // validate returns one message per problem; each is printed and the exit status is 2, as for a
  // usage error.
  if (const auto problems = vyk::sim::validate(s); !problems.empty()) {
    for (const auto& p : problems) std::cerr << "vyk_simunit: " << p << "\n";
    return 2;
  }

  std::ofstream log;
  if (!logFile.empty()) {
    // Appends, so the log of several runs collects in one file.
    log.open(logFile, std::ios::app);
    if (!log) return bad("cannot open the log file " + logFile + " for appending");
  }

  // The signals are taken by sigwait below; every thread must block them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGUSR1);
  // This has to happen before the unit exists, because threads it starts inherit this mask.
  // Otherwise a signal could reach another thread and take its default action, ending the process
  // without the unit being stopped. SIGHUP is blocked too, so it ends the loop like SIGINT and
  // SIGTERM do.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  vyk::sim::SimulatedUnit unit(link, s);
  unit.setBaud(baud);
  unit.setBootLoader(boot);
  unit.setLogLimit(1000);  // runs all night; the --log file keeps the full record
  // The faults that apply once the noise is on: the --delay and the noise mode.
  vyk::sim::Faults noisy;
  noisy.delay = std::chrono::milliseconds(static_cast<long long>(delayMs));
  noisy.noise = noise;
  // Before the noise, answers come whole, and late only when they are not
  // the noise.
  vyk::sim::Faults startFaults;
  // Late-answer noise uses the delay as its noise, so until it starts, answers come without delay.
  // With any other mode, --delay applies from the start.
  if (noise != vyk::sim::Noise::LateAnswers) startFaults.delay = noisy.delay;
  const auto noiseAt = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long long>(noiseFromS * 1000));
  // With no noise, or noise from 0 s, the full fault set applies at once and the loop never
  // switches it.
  bool noiseOn = noise == vyk::sim::Noise::None || noiseFromS <= 0;
  unit.setFaults(noiseOn ? noisy : startFaults);
  if (log.is_open()) {
    // The trace writes to the ofstream of main by reference; log is declared before unit, so it
    // outlives the unit. Each line is flushed so the file is complete even if the process is
    // killed.
    unit.setTrace([&log](const std::string& line) {
      log << timeStamp() << ' ' << line << '\n';
      log.flush();
    });
  }
  if (!unit.start()) {
    std::cerr << "vyk_simunit: " << unit.error() << "\n";
    return 1;
  }
  std::cout << "vyk_simunit: serving firmware " << s.firmware << ", serial " << s.serial << " on " << link
            << " -> " << unit.devicePath() << std::endl;

  int sig = 0;
  int imagesWritten = 0;
  for (;;) {
    const timespec tick{0, 200 * 1000 * 1000};
    // Returns the signal number, or -1 after the 200 ms timeout or an interruption, so only sig >
    // 0 means a signal arrived. The timeout bounds how late the noise switch and the boot reports
    // come.
    sig = sigtimedwait(&signals, nullptr, &tick);
    // SIGUSR1 presses the reset button and never ends the loop.
    if (sig == SIGUSR1) {
      std::cout << "vyk_simunit: reset button pressed" << std::endl;
      unit.pressReset();
      continue;
    }
    // Any other blocked signal (SIGINT, SIGTERM, SIGHUP) ends serving.
    if (sig > 0) break;
    if (!noiseOn && std::chrono::steady_clock::now() >= noiseAt) {
      noiseOn = true;
      unit.setFaults(noisy);
      std::cout << "vyk_simunit: noise on (" << vyk::sim::describe(noisy) << ")" << std::endl;
    }
    const auto report = unit.bootLoaderReport();
    // The report stays Done over many ticks, so imagesWritten holds the reset count last reported
    // and each session is reported once. For example, a report with resets 1 is written and sets
    // imagesWritten to 1; the same report on the next tick is skipped.
    if (report.state == vyk::sim::BootLoaderReport::State::Done && report.resets > imagesWritten) {
      imagesWritten = report.resets;
      std::cout << "vyk_simunit: boot loader received an image of " << report.image.size() << " bytes" << std::endl;
      if (!bootImage.empty()) {
        // Truncates, so each image received replaces the one written before it.
        std::ofstream out(bootImage, std::ios::binary | std::ios::trunc);
        out.write(report.image.data(), static_cast<std::streamsize>(report.image.size()));
        if (!out) std::cerr << "vyk_simunit: cannot write " << bootImage << "\n";
      }
    } else if (report.state == vyk::sim::BootLoaderReport::State::Failed && report.resets > imagesWritten) {
      imagesWritten = report.resets;
      std::cout << "vyk_simunit: boot loader failed: " << report.error << std::endl;
    }
  }
  // The unit is stopped before the final message, which reports the signal that ended the loop.
  unit.stop();
  std::cout << "vyk_simunit: stopped (signal " << sig << "), link removed" << std::endl;
  return 0;
}
