// The options dialog's video tab: the full-screen mode (resolution,
// colours, refresh rate) inside a group box whose title check box chooses
// between the desktop's mode and a chosen one, full-screen anti-aliasing,
// and a display gamma applied to the screen while its slider moves. Only
// modes the display manager lists, that fit in video memory and that the
// application's validators accept are offered.
#pragma once

#include <vector>

#include "CDMModule.h"
#include "CDisplayRef.h"
#include "CMsgListener.h"
#include "COptionsPanel.h"

class CCheckBox;
class CGroupBox;
class CPopupButton;
class CSlider;
class CStaticText;

class CVideoOptionsPanel : public COptionsPanel, public CMsgListener {
 public:
  using ResolutionValidator = bool (*)(unsigned long width, unsigned long height);
  using DepthValidator = bool (*)(unsigned long depth);

  // The parts shown.
  static constexpr unsigned long kPartResolution = 1;
  static constexpr unsigned long kPartFsaa = 2;
  static constexpr unsigned long kPartGamma = 4;
  static constexpr int kGammaSliderSize = 100;
  static constexpr float kOneOverGammaRange = 0.25f;

  CVideoOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds, unsigned long parts, unsigned long requiredVRAM,
                     bool doubleColour, ResolutionValidator validateResolution, DepthValidator validateDepth);
  ~CVideoOptionsPanel() override;

  void LoadSettings() override;
  bool SaveSettings() override;
  bool HaveChanged() override { return !(mCurrentOptions == mLoadedOptions); }
  void CopyToControls() override;
  void CopyFromControls(CControl* control, UInt32 value) override;
  void ChangedVisibility() override;
  void DoMessage(unsigned long message, void* parameter) override;

  void UpdatePopups();
  void UpdateResolutionPopup();
  void UpdateColoursPopup();
  void UpdateRefreshPopup();
  void UpdateFsaaPopup();

  // Sets the display's gamma, keeping each channel's ends: the display's
  // answer; 0, nothing set, while gamma adjustment is off.
  static long VideoOptionsSetDisplayGamma(float gamma);
  // The slider's scale: 0 the brightest (gamma 4.3), 100 the darkest (0.3).
  static int SliderValueForGamma(float gamma);
  static float GammaForSliderValue(int value);
  static bool ResInfoRefreshCompare(const ResInfo& a, const ResInfo& b) { return a.refreshRate < b.refreshRate; }

  static bool GetEnableGammaAdjust() { return mEnableGammaAdjust; }
  static float GetCurrentGamma() { return mCurrentGamma; }
  // Forgets the display's transfer formula, so the next panel reads it.
  static void ForgetDisplayGamma() { gotDisplayGammaValues = false; }

  // The options as edited; setting them does not update the controls.
  const VideoOptions& GetCurrentOptions() const { return mCurrentOptions; }
  void SetCurrentOptions(const VideoOptions& options) { mCurrentOptions = options; }
  CGroupBox* GetGroupBox() const { return mGroupBox; }
  CPopupButton* GetResolutionPopup() const { return mResolutionPopup; }
  CPopupButton* GetColoursPopup() const { return mColoursPopup; }
  CPopupButton* GetRefreshPopup() const { return mRefreshPopup; }
  CPopupButton* GetFsaaPopup() const { return mFsaaPopup; }
  CSlider* GetGammaSlider() const { return mGammaSlider; }
  CCheckBox* GetGammaCheckBox() const { return mGammaCheckBox; }
  const std::vector<ResInfo>& GetResolutions() const { return mResolutions; }
  const std::vector<ResInfo>& GetColours() const { return mColours; }
  const std::vector<ResInfo>& GetRefreshRates() const { return mRefreshRates; }

 private:
  void MakeControls(OpaqueWindowPtr* window);
  void LayOut();
  // Whether a mode of that size and depth fits in video memory with the
  // anti-aliasing samples.
  bool FitsInVRAM(unsigned long width, unsigned long height, unsigned long depth, unsigned long samples) const;
  void TakeDesktopMode();
  void SetGroupPopupsEnabled(bool enabled);
  // Follows the gamma check box: adjustment on or off, and the gamma
  // controls enabled with it.
  void FollowGammaCheckBox();
  void SetGammaControlsEnabled(bool enabled);
  // Reads the screen's transfer formula; false, adjustment turned off,
  // when it cannot be read.
  static bool ReadDisplayGamma();
  bool Shows(unsigned long part) const { return (mParts & part) != 0; }

  VideoOptions mCurrentOptions{};
  VideoOptions mLoadedOptions{};
  CDisplayRef mDisplay;
  unsigned long mParts;
  unsigned long mRequiredVRAM;
  bool mDoubleColour;
  ResolutionValidator mValidateResolution;
  DepthValidator mValidateDepth;

  // Sub-controls of the panel (the group's pop-ups of the group box).
  CGroupBox* mGroupBox = nullptr;
  CPopupButton* mResolutionPopup = nullptr;
  CPopupButton* mColoursPopup = nullptr;
  CPopupButton* mRefreshPopup = nullptr;
  CPopupButton* mFsaaPopup = nullptr;
  CSlider* mGammaSlider = nullptr;
  CCheckBox* mGammaCheckBox = nullptr;
  CStaticText* mBrightLabel = nullptr;
  CStaticText* mDarkLabel = nullptr;

  std::vector<ResInfo> mResolutions;
  std::vector<ResInfo> mColours;
  std::vector<ResInfo> mRefreshRates;

  static inline bool mEnableGammaAdjust = false;
  static inline bool gotDisplayGammaValues = false;
  static inline float mCurrentGamma = 1.0f;
  static inline float redMin = 0, redMax = 1, redGamma = 1;
  static inline float greenMin = 0, greenMax = 1, greenGamma = 1;
  static inline float blueMin = 0, blueMax = 1, blueGamma = 1;
};
