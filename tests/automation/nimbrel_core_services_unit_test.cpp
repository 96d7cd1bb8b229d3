// The members of Nimbrel and of the window object on a station core without
// a window: recording is switched by the core's own command. No Qt Widgets
// are linked.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "automation/core_services.h"
#include "automation/nimbrel_object.h"
#include "measure/background_sound_device.h"
#include "settings/settings_model.h"
#include "station/station_core.h"
#include "tests/support/recording_sound_device.h"

using namespace vyk;
using namespace vyk::automation;

namespace {

// What the core's view is told of the record controls.
struct RecordControls : StationView {
  QList<bool> shown;
  void showRecording(bool on) override { shown << on; }
};

struct CoreMembers : ::testing::Test {
  QTemporaryDir folder;
  test::RecordingSoundDevice recorder;
  BackgroundSoundDevice player{recorder};
  SettingsModel settings;
  std::unique_ptr<StationCore> core;
  std::unique_ptr<CoreServices> services;
  RecordControls controls;

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    settings.setValue(QStringLiteral("LblPathName.Caption"), folder.path());
    core = std::make_unique<StationCore>(settings, player);
    core->screen().setView(&controls);
    services = std::make_unique<CoreServices>(*core);
  }
  void TearDown() override {
    services.reset();
    core.reset();
  }

  void call(MemberDispatcher& d, const char* member, Arguments args = {}) {
    const auto id = d.GetIDsOfNames({QString::fromLatin1(member)});
    ASSERT_TRUE(id.ok()) << member;
    const Result<Variant> r = d.Invoke(id.value().front(), invoke_flags::Method, std::move(args));
    ASSERT_TRUE(r.ok()) << member << ": " << r.error().description.toStdString();
  }
};

// RecordStart / RecordStop of Nimbrel and Record_Start / Record_Stop of the
// window object act as the record options do: on when a record file is
// named, off otherwise, and the record controls follow.
TEST_F(CoreMembers, TheRecordMembersSwitchTheCoresRecordingWithoutAWindow) {
  const ServicesGetter getter = [this]() -> NimbrelServices* { return services.get(); };
  std::unique_ptr<MemberDispatcher> nimbrel = makeNimbrelDispatcher(getter);
  std::unique_ptr<MemberDispatcher> form = makeFormDispatcher(getter);
  struct Case {
    MemberDispatcher* d;
    const char* start;
    const char* stop;
  };
  for (const Case& c : {Case{nimbrel.get(), "RecordStart", "RecordStop"}, Case{form.get(), "Record_Start", "Record_Stop"}}) {
    SCOPED_TRACE(c.start);
    controls.shown.clear();
    settings.setValue(QStringLiteral("FileName.Text"), QString());
    call(*c.d, c.start, {Variant::fromBool(false)});
    EXPECT_FALSE(core->outputs().recordingOn()) << "no record file named";

    settings.setValue(QStringLiteral("FileName.Text"), QStringLiteral("night"));
    call(*c.d, c.start, {Variant::fromBool(false)});
    EXPECT_TRUE(core->outputs().recordingOn());
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("night.csv"))));
    call(*c.d, c.stop);
    EXPECT_FALSE(core->outputs().recordingOn());
    EXPECT_EQ(controls.shown, (QList<bool>{false, true, false}));
  }
}

}  // namespace
