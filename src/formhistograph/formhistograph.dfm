object FormHistograph: TFormHistograph
  Left = 231
  Top = 181
  BorderStyle = bsSizeable
  Caption = 'Histograph'
  ClientHeight = 600
  ClientWidth = 960
  Menu = MainMenu1
  OnClose = FormClose
  OnPaint = FormPaint
  OnResize = FormResize
  OnMouseLeave = FormMouseLeave
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = 'File'
      object SavePicture: TMenuItem
        Caption = 'Save Picture'#8230
        OnClick = SavePictureClick
      end
      object SaveTable: TMenuItem
        Caption = 'Save Table'#8230
        OnClick = SaveTableClick
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object Close1: TMenuItem
        Caption = 'Close'
        OnClick = CloseClick
      end
    end
    object Measure1: TMenuItem
      Caption = 'Measure'
      object MeasureScore: TMenuItem
        Caption = 'Score'
        AutoCheck = True
        Checked = True
        GroupIndex = 1
        RadioItem = True
        OnClick = MeasureClick
      end
      object MeasureGameScore: TMenuItem
        Caption = 'Game score'
        AutoCheck = True
        GroupIndex = 1
        RadioItem = True
        OnClick = MeasureClick
      end
      object MeasurePower: TMenuItem
        Caption = 'Power'
        AutoCheck = True
        GroupIndex = 1
        RadioItem = True
        OnClick = MeasureClick
      end
      object MeasureCulture: TMenuItem
        Caption = 'Culture'
        AutoCheck = True
        GroupIndex = 1
        RadioItem = True
        OnClick = MeasureClick
      end
      object MeasureVictoryPoints: TMenuItem
        Caption = 'Victory points'
        AutoCheck = True
        GroupIndex = 1
        RadioItem = True
        OnClick = MeasureClick
      end
      object N2: TMenuItem
        Caption = '-'
      end
      object ShareOfTotal: TMenuItem
        Caption = 'Share of the total'
        AutoCheck = True
        OnClick = ShareOfTotalClick
      end
      object OnlyMet: TMenuItem
        Caption = 'Only Civilizations Met'
        AutoCheck = True
        OnClick = OnlyMetClick
      end
    end
  end
  object SavePictureDialog: TSaveDialog
    DefaultExt = 'png'
    Filter = 'PNG picture (*.png)|*.png|SVG picture (*.svg)|*.svg'
  end
  object SaveTableDialog: TSaveDialog
    DefaultExt = 'csv'
    Filter = 'CSV table (*.csv)|*.csv'
  end
end
